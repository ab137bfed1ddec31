/*
 * Decides whether a reply asks for the mail to stop, with "unsure" for wording that could mean
 * something else. read_stop_request cuts the text into sentences, tries English patterns on each,
 * adds a Japanese reading where there are such letters, and keeps the strongest result. Within a
 * Japanese sentence, send words go to negated_send, stop verbs to stop_action and refusals to
 * read_refusal. The last two mostly end in by_object, which finds what the word is about, and in
 * read_bare when nothing is named. StopContext carries the one fact known about the reply as a
 * whole.
 */
#include "app/services/replies/stop_request.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/services/replies/morphemes.hpp"
#include "app/services/replies/reply_sentences.hpp"
#include "app/services/replies/stop_words.hpp"
#include "leadgen/text/unicode_regex.hpp"

namespace kovanta::replies {

namespace {

using Tokens = std::vector<Morpheme>;
using Pattern = leadgen::UnicodeRegex;

// The enumerators are compared by value, so their order in the enum is the ranking; readings start
// from kNotAStop and move up from there.
StopReading stronger_reading(StopReading a, StopReading b) { return a > b ? a : b; }

// Either the dictionary form or the written form may match, so します is found as する and fixed
// spellings are found as they stand.
bool is_word(const Morpheme& w, std::string_view base) {
    return w.base == base || w.surface == base;
}

// True when nothing but marks and the light endings です, ます, ね, よ remain from `i`, and also when
// `i` is already past the last word.
bool is_sentence_end(const Tokens& w, size_t i) {
    for (; i < w.size(); ++i) {
        if (w[i].pos != "記号" && !is_word(w[i], "です") && !is_word(w[i], "ね") &&
            !is_word(w[i], "よ") && !is_word(w[i], "ます")) {
            return false;
        }
    }
    return true;
}

// Reads from the end: a "?" decides at once, other marks are passed over, and the last real word
// must be the particle か, かね or かな.
bool is_question(const Tokens& w) {
    for (size_t i = w.size(); i-- > 0;) {
        if (w[i].surface == "?") return true;
        if (w[i].pos == "記号") continue;
        return w[i].pos == "助詞" &&
               (is_word(w[i], "か") || is_word(w[i], "かね") || is_word(w[i], "かな"));
    }
    return false;
}

// Looks at `span` words, counting the one at `from`; the window keeps a distant word from being
// tied to this one.
bool any_after(const Tokens& w, size_t from, bool (*test)(const Morpheme&), size_t span = 8) {
    for (size_t i = from; i < w.size() && i < from + span; ++i) {
        if (test(w[i])) return true;
    }
    return false;
}

// できる counts as asking, so 「停止できますか」 is treated as a request even though it is put as a question.
bool has_request_after(const Tokens& w, size_t from) {
    return any_after(w, from, is_request_word) || any_after(w, from, [](const Morpheme& m) {
               return is_word(m, "できる") || is_word(m, "出来る");
           });
}

// Did the clause after `from` turn to a condition (「不要な場合は」) before its end?
bool conditional_after(const Tokens& w, size_t from) {
    for (size_t i = from; i < w.size() && i < from + 5; ++i) {
        if (w[i].surface == "、") return false;
        if (is_condition(w[i])) return true;
    }
    return false;
}

// Only these joining particles close a clause. て is not among them, so a search for the object can
// go back past it.
bool is_clause_boundary(const Morpheme& m) {
    if (m.pos != "助詞" || m.detail != "接続助詞") return false;
    for (const char* word : {"ので", "から", "が", "けど", "けれど", "けれども", "のに", "ば"}) {
        if (m.surface == word) return true;
    }
    return false;
}

// Channels that are not our mail: 「お電話での」ご連絡, 「郵送の」ご案内, 「折り返しの」ご連絡.
bool is_other_channel(const Morpheme& m) {
    for (const char* word :
         {"電話", "訪問",       "飛び込み", "郵送",     "紙",       "印刷", "印刷物",
          "fax",  "ファックス", "ファクス", "折り返し", "折り返す", "返信", "返事",
          "返答", "回答",       "電報",     "来社",     "対面",     "確認"}) {
        if (is_word(m, word)) return true;
    }
    return false;
}

// The sending of what: 「資料の」送付 is about the documents, 「ご案内の」送付 about our mail.
bool is_sending_noun(const Morpheme& m) {
    return is_word(m, "送付") || is_word(m, "送信") || is_word(m, "発送") || is_word(m, "配信") ||
           is_word(m, "受け取り") || is_word(m, "受取");
}

// What modifies the noun at `at` through の (or directly, in a compound) decides its kind when it
// names another channel, or when the noun is only the sending of something.
ObjectKind qualified(const Tokens& w, size_t at, ObjectKind kind) {
    // Goes back at most four words. With 「電話でのご連絡」 split as 電話, で, の, ご, 連絡, the walk passes ご, の
    // and で and meets 電話 on its fourth step, which makes it kOther.
    for (size_t i = at, seen = 0; i-- > 0 && seen < 4; ++seen) {
        const auto& m = w[i];
        if (m.pos == "接頭詞" || is_word(m, "の") || is_word(m, "で") || is_word(m, "での") ||
            is_word(m, "へ") || is_word(m, "から")) {
            continue;
        }
        if (m.pos != "名詞" && !(m.pos == "動詞" && is_other_channel(m))) break;
        if (is_other_channel(m)) return ObjectKind::kOther;
        if (is_sending_noun(w[at]) && m.detail != "副詞可能" && m.detail != "代名詞") {
            const auto of = object_kind(m);
            if (of != ObjectKind::kGeneric) return of;
        }
        // A noun tied on by の is the last one looked at; what stands before it describes that
        // noun, not the one at `at`.
        if (m.pos == "名詞" && i + 1 < w.size() && is_word(w[i + 1], "の")) break;
    }
    return kind;
}

// The object a refusal at `at` is about: the nearest noun before it, over particles, adverbs,
// honorific prefixes and helper verbs, within its clause. A sending verb there («送るのは») is
// our mail.
std::optional<ObjectKind> object_before(const Tokens& w, size_t at) {
    // At most 14 words are searched. An empty result means that no object was named, which
    // by_object treats differently from an object of another kind.
    for (size_t i = at, seen = 0; i-- > 0 && seen < 14; ++seen) {
        const auto& m = w[i];
        if (is_clause_boundary(m)) return std::nullopt;
        if (m.pos == "名詞") {
            // Words for time, pronouns and numbers can stand between the object and the refusal
            // without being the object: 「メールは今後不要です」 is about the mail.
            if (m.detail == "副詞可能" || m.detail == "代名詞" || m.detail == "数" ||
                is_future_marker(m)) {
                continue;
            }
            const auto kind = object_kind(m);
            if (kind != ObjectKind::kGeneric) return qualified(w, i, kind);
            continue;
        }
        if (is_send_verb(m)) return ObjectKind::kMail;
        // Another full verb starts a different statement and ends the search. つく, 関する, 対する and いう
        // are let through because they form links such as 「について」 and 「に関する」.
        if (m.pos == "動詞" && !is_verb_helper(m) && !is_word(m, "つく") && !is_word(m, "関する") &&
            !is_word(m, "対する") && !is_word(m, "いう")) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// 「不要ですが、」: the clause goes on to something else.
bool contrast_after(const Tokens& w, size_t at) {
    // The search ends at the first 、, so a が in a later part of the sentence is not taken as this
    // clause's contrast.
    for (size_t i = at + 1; i < w.size() && w[i].surface != "、"; ++i) {
        if (w[i].pos == "助詞" && w[i].detail == "接続助詞" &&
            (is_word(w[i], "が") || is_word(w[i], "けど") || is_word(w[i], "けれど") ||
             is_word(w[i], "けれども"))) {
            return true;
        }
    }
    return false;
}

bool future_in(const Tokens& w) {
    return std::any_of(w.begin(), w.end(), [](const Morpheme& m) { return is_future_marker(m); });
}

// Worked out once for the whole reply and handed down, since a single sentence cannot show whether
// something else was said beside it.
struct StopContext {
    bool only_request = false;  // the reply says nothing else of substance
};

// A refusal with no object named: 「不要です」「結構です」「停止してください」.
StopReading read_bare(const Tokens& w, size_t at, const StopContext& context) {
    if (is_word(w[at], "結構") || is_word(w[at], "大丈夫")) {
        // 「来週の月曜日で結構です」「いただければ結構です」: fine, not no.
        if (at > 0 &&
            (is_word(w[at - 1], "で") || is_word(w[at - 1], "ば") || is_word(w[at - 1], "なら") ||
             is_word(w[at - 1], "たら") || is_word(w[at - 1], "でも"))) {
            return StopReading::kNotAStop;
        }
        // 「結構です、では来週に」.
        for (size_t i = at + 1; i < w.size(); ++i) {
            if (w[i].surface != "、" || i + 1 >= w.size()) continue;
            for (const char* next :
                 {"では", "それでは", "じゃあ", "じゃ", "それなら", "でしたら"}) {
                if (is_word(w[i + 1], next)) return StopReading::kNotAStop;
            }
        }
    }
    // A future word outweighs a contrast: 「今後は不要ですが、」 is still a stop. With neither, 「不要です」 is a
    // stop when it is the only thing said and unsure beside other content, where it may answer
    // something else.
    const bool future = future_in(w);
    if (contrast_after(w, at) && !future) return StopReading::kNotAStop;  // 「今回は不要ですが、」
    if (future || context.only_request) return StopReading::kStop;
    return StopReading::kUnsure;
}

// The first noun going back that is neither 件 nor a word for time decides, within eight words; in
// 「ご提案の件、不要です」 the walk passes 件 and ends on 提案.
bool declines_an_offer(const Tokens& w, size_t at) {
    for (size_t i = at, seen = 0; i-- > 0 && seen < 8; ++seen) {
        if (w[i].pos != "名詞") continue;
        if (is_word(w[i], "件") || w[i].detail == "副詞可能") continue;
        return is_word(w[i], "提案");
    }
    return false;
}

// Maps the object to a reading. Mail gives a stop unless the clause turns to a contrast or
// declines one offer, a list depends on `removal`, and any other kind of object gives no stop.
StopReading by_object(const Tokens& w, size_t at, const StopContext& context, bool removal) {
    const auto object = object_before(w, at);
    if (!object) return read_bare(w, at, context);
    if (*object == ObjectKind::kMail) {
        if (contrast_after(w, at)) return StopReading::kUnsure;
        // 「ご提案の件、不要です」 declines this offer; 「今後のご提案は不要です」 all of them.
        if (declines_an_offer(w, at) && !future_in(w)) return StopReading::kUnsure;
        return StopReading::kStop;
    }
    // Being taken off a list is a stop only with a removal verb, as in 「リストから削除してください」; other
    // refusals about a list stay unsure.
    if (*object == ObjectKind::kList) return removal ? StopReading::kStop : StopReading::kUnsure;
    return StopReading::kNotAStop;
}

// 送らないでください, お送りくださらないよう, お送りにならないで, 送ってこないで,
// ご連絡いただかなくて 結構です, 送るな.
StopReading negated_send(const Tokens& w, size_t verb, const StopContext& context) {
    // Three steps: skip the helper verbs after the send word, require a negation right after them,
    // then look for wording that turns the negation into a request. 「送らないでください」 has ない straight
    // after the verb and で before ください, so it is asked.
    size_t i = verb + 1;
    // A sending noun becomes a verb only with a helper: 「ご連絡しないで」, not 「連絡ない」.
    if (w[verb].pos == "名詞" && (i >= w.size() || !is_verb_helper(w[i]))) {
        return StopReading::kNotAStop;
    }
    while (i < w.size() && i < verb + 8 && is_verb_helper(w[i])) ++i;
    // The forbidding な must end the sentence; with more words behind it, な can be part of
    // something else.
    if (i < w.size() && w[i].pos == "助詞" && is_word(w[i], "な") && is_sentence_end(w, i + 1)) {
        return StopReading::kStop;  // 送るな
    }
    if (i >= w.size() || !is_negation(w[i])) return StopReading::kNotAStop;
    const size_t after = i + 1;
    bool asked = false;
    // Six words after the negation are searched for three forms: ないで as a request, ないよう with a
    // request behind it, and なくて with 結構, 大丈夫 and the like, which tells the sender there is no
    // need to send.
    for (size_t k = after; k < w.size() && k < after + 6; ++k) {
        if (is_word(w[k], "で") && (k + 1 >= w.size() || is_request_word(w[k + 1]) ||
                                    w[k + 1].pos == "記号" || is_word(w[k + 1], "ね"))) {
            asked = true;
        }
        if (is_word(w[k], "よう") || is_word(w[k], "ように"))
            asked = asked || has_request_after(w, k + 1);
        if (is_word(w[k], "て") && k + 1 < w.size() &&
            (is_word(w[k + 1], "結構") || is_word(w[k + 1], "大丈夫") ||
             is_word(w[k + 1], "いい") || is_word(w[k + 1], "よい") || is_word(w[k + 1], "良い") ||
             is_word(w[k + 1], "構う"))) {
            asked = true;
        }
    }
    if (!asked && is_word(w[i], "ない") && is_sentence_end(w, after)) {
        // 「もう送らないで」 without ください ends on で, read above; a bare 「送らない」 is a
        // statement.
        return StopReading::kNotAStop;
    }
    if (!asked) return StopReading::kNotAStop;
    // The object is searched from the send word, not from the negation. With none named the result
    // is a stop, because sending already implies our mail.
    const auto object = object_before(w, verb);
    if (!object || *object == ObjectKind::kMail || *object == ObjectKind::kList) {
        return StopReading::kStop;
    }
    (void)context;
    return StopReading::kUnsure;  // 「紙の資料は送らないでください」: maybe not our mail
}

// A noun straight after a stop word makes it a name, not a request: 配信停止機能, 稼働停止期間,
// 停止中. 「配信停止の方法」「停止希望」 still ask.
bool names_a_thing(const Tokens& w, size_t at) {
    size_t i = at + 1;
    // With の in between, the noun behind it decides alone: a request noun keeps 「停止の」 a request,
    // another noun makes it a name.
    if (i < w.size() && is_word(w[i], "の") && i + 1 < w.size()) {
        return !is_request_noun(w[i + 1]);
    }
    return i < w.size() && w[i].pos == "名詞" && !is_request_noun(w[i]);
}

// 「不要になったパソコン」「不要なもの」: the word describes a thing; it asks nothing.
bool modifies_a_noun(const Tokens& w, size_t at) {
    // Looks at up to four words, through な, に, なる, た and だ, for the noun being described. A
    // condition word is left to conditional_after, and a dependent noun (非自立) does not count as a
    // thing.
    for (size_t i = at + 1; i < w.size() && i < at + 5; ++i) {
        if (w[i].pos == "名詞") return !is_condition(w[i]) && w[i].detail != "非自立";
        const bool joins = is_word(w[i], "な") || is_word(w[i], "に") || is_word(w[i], "なる") ||
                           is_word(w[i], "た") || is_word(w[i], "だ");
        if (!joins) return false;
    }
    return false;
}

// 要る in kana too: 「いりません」「いらない」 (not いる, to be).
bool is_need_verb(const Morpheme& m) {
    if (m.pos != "動詞") return false;
    // The kana verb いる also means "to be", so it counts only in forms that start with いら or いり,
    // which the verb "to be" does not take: いません against いりません.
    if (m.base == "要る") return true;
    return m.base == "いる" && (m.surface.rfind("いら", 0) == 0 || m.surface.rfind("いり", 0) == 0);
}

// 不要です, ご無用に願います, お断りします, 必要ありません, 要りません, お控えください …
StopReading read_refusal(const Tokens& w, size_t at, const StopContext& context) {
    // The shared exclusions come first, so the branches below need not repeat them. The branches
    // differ in the evidence they want: some words refuse by themselves, others need a negation or
    // a request behind them.
    const auto& m = w[at];
    const bool question = is_question(w);
    if (names_a_thing(w, at) || modifies_a_noun(w, at) || conditional_after(w, at + 1)) {
        return StopReading::kNotAStop;
    }

    if (is_word(m, "不要") || is_word(m, "無用") || is_word(m, "辞退") || is_word(m, "勘弁")) {
        // 「不要ですか」 asks for information, but a question that also holds a request word is a polite
        // refusal and is read on.
        if (question && !has_request_after(w, at + 1)) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is_word(m, "結構")) {
        // As an adverb 結構 means "quite" and refuses nothing.
        if (m.pos == "副詞") return StopReading::kNotAStop;
        // It must stand as the predicate: last in the sentence, or before an auxiliary, a mark or
        // で. 「結構な」 before a noun is praise.
        const bool stands = at + 1 >= w.size() ||
                            (w[at + 1].pos == "助動詞" && !is_word(w[at + 1], "な")) ||
                            w[at + 1].pos == "記号" || is_word(w[at + 1], "で");
        if (!stands || question) return StopReading::kNotAStop;
        if (at + 2 < w.size() && is_word(w[at + 1], "です") &&
            (is_word(w[at + 2], "ね") || is_word(w[at + 2], "よね"))) {
            return StopReading::kNotAStop;  // 「結構ですね」: that sounds good
        }
        return by_object(w, at, context, false);
    }
    if (is_word(m, "必要")) {
        // 必要 refuses only when denied, by a negation within seven words (「必要ありません」) or by なし
        // within two (「必要なし」).
        const bool denied = any_after(w, at + 1, is_negation, 7) ||
                            any_after(
                                w, at + 1, [](const Morpheme& x) { return is_word(x, "なし"); }, 2);
        if (!denied || question) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is_need_verb(m)) {
        // Three words are enough: in 「いりません」, split as いり, ませ, ん, the negation is the second word
        // after the verb.
        if (!any_after(w, at + 1, is_negation, 3) || question) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is_word(m, "断る") || is_word(m, "お断り") || is_word(m, "断り")) {
        if (question) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is_word(m, "受け付ける") || is_word(m, "受け取る") || is_word(m, "受ける") ||
        is_word(m, "受信")) {
        // Receiving has to be negated and has to be about mail. No read_bare here: without a named
        // object, 「受け付けておりません」 may concern anything.
        if (!any_after(w, at + 1, is_negation, 5)) return StopReading::kNotAStop;
        const auto object = object_before(w, at);
        return object && *object == ObjectKind::kMail ? StopReading::kStop : StopReading::kNotAStop;
    }
    if (is_word(m, "控える") || is_word(m, "差し控える") || is_word(m, "遠慮")) {
        if (at + 1 < w.size()) {
            for (const char* free :
                 {"なく", "無く", "なし", "ない", "せ", "せず", "なさら", "は"}) {
                if (w[at + 1].surface == free) return StopReading::kNotAStop;  // ご遠慮なく
            }
        }
        // Holding back must be asked of the sender: 「お控えください」 is a request, while 「控えます」 tells
        // what the writer will do.
        if (!has_request_after(w, at + 1)) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is_word(m, "希望")) {
        // 「配信は希望しません」; 「停止を希望します」 is read as the request it carries.
        const bool refused = at + 1 < w.size() &&
                             (is_word(w[at + 1], "する") || is_word(w[at + 1], "いたす") ||
                              is_word(w[at + 1], "致す")) &&
                             any_after(w, at + 2, is_negation, 3);
        if (!refused || question) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is_word(m, "迷惑")) {
        // 「迷惑です」「迷惑なので」「迷惑しています」, not 「ご迷惑をおかけし」 or 「迷惑メール」.
        const bool said =
            at + 1 >= w.size() || w[at + 1].pos == "助動詞" || is_word(w[at + 1], "する");
        // The complaint alone goes no further than unsure; a stop has to come from another word in
        // the reply.
        return said ? StopReading::kUnsure : StopReading::kNotAStop;
    }
    return StopReading::kNotAStop;
}

// 停止, 中止, 解除, 拒否, 削除, 止める, やめる, 外す: an action that must be asked for.
StopReading stop_action(const Tokens& w, size_t at, const StopContext& context) {
    // 「配信停止機能」 names a feature and ends here. Otherwise the action counts when it is asked for or
    // declared, and by_object then judges what it is about.
    if (names_a_thing(w, at)) return StopReading::kNotAStop;
    const bool removal = is_word(w[at], "解除") || is_word(w[at], "削除") ||
                         is_word(w[at], "外す") || is_word(w[at], "はずす");
    // Three ways to ask: a request word behind the action, the action ending the sentence
    // (「配信停止」), or a closing で or て (「配信停止で」).
    const bool asked =
        has_request_after(w, at + 1) || is_sentence_end(w, at + 1) ||
        (at + 1 < w.size() && (is_word(w[at + 1], "で") || is_word(w[at + 1], "て")) &&
         is_sentence_end(w, at + 2));
    // 「受信拒否します」「解除します」: the person does it, or says it is done for them.
    bool declared = false;
    if (at + 2 < w.size() && (is_word(w[at + 1], "する") || is_word(w[at + 1], "いたす") ||
                              is_word(w[at + 1], "致す"))) {
        // The sentence has to end with ます: 「解除します」 is declared, but in 「解除しました」 a た follows, so it
        // is a report of something done.
        declared = is_word(w[at + 2], "ます") && is_sentence_end(w, at + 3);
    }
    if (!asked && !declared) {
        // An empty optional never equals kMail, so a question that names no object falls through
        // to kNotAStop.
        if (is_question(w) && object_before(w, at) == ObjectKind::kMail)
            return StopReading::kUnsure;
        return StopReading::kNotAStop;
    }
    return by_object(w, at, context, removal);
}

// These words all share the path in stop_action. A new word that takes someone off a list also has
// to be added to `removal` there.
bool is_stop_action(const Morpheme& m) {
    for (const char* word : {"停止", "中止", "解除", "拒否", "削除", "中断", "止める", "やめる",
                             "止す", "外す", "はずす"}) {
        if (is_word(m, word)) return true;
    }
    return false;
}

// Must be kept in step with read_refusal: a word listed here without a branch there falls to its
// last return and reads as kNotAStop.
bool is_refusal(const Morpheme& m) {
    if (is_need_verb(m)) return true;
    for (const char* word : {"不要", "無用", "辞退", "勘弁", "結構", "必要", "要る", "断る",
                             "お断り", "断り", "受け付ける", "受け取る", "受ける", "受信", "控える",
                             "差し控える", "遠慮", "迷惑", "希望"}) {
        if (is_word(m, word)) return true;
    }
    return false;
}

// The dictionary reads some honorific verb forms as nouns: お「送り」くださらない,
// お「控え」願います. Before a helper or a request they are the verb.
Tokens with_verbs(Tokens w) {
    // Only part of speech and base form are rewritten; the surface stays. The change needs a
    // following helper, request, negation or auxiliary, so a noun at the very end of a sentence is
    // left as it was.
    static const std::pair<const char*, const char*> kStems[] = {
        {"送り", "送る"}, {"控え", "控える"}, {"差し控え", "差し控える"},
        {"断り", "断る"}, {"止め", "止める"}, {"やめ", "やめる"},
        {"外し", "外す"}, {"届け", "届ける"}, {"送り付け", "送り付ける"}};
    for (size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i].pos != "名詞") continue;
        const auto& next = w[i + 1];
        if (!is_verb_helper(next) && !is_request_word(next) && !is_negation(next) &&
            next.pos != "助動詞") {
            continue;
        }
        for (const auto& [stem, verb] : kStems) {
            if (w[i].surface == stem) {
                w[i].pos = "動詞";
                w[i].base = verb;
            }
        }
    }
    return w;
}

// with_verbs has to run first, because the tests below go by base form and part of speech. The
// three tests are not exclusive, and a later weaker reading cannot undo a stronger one.
StopReading japanese_sentence(const Tokens& words, const StopContext& context) {
    const auto w = with_verbs(words);
    StopReading reading = StopReading::kNotAStop;
    for (size_t i = 0; i < w.size(); ++i) {
        if (is_send_verb(w[i]) || is_send_noun(w[i])) {
            reading = stronger_reading(reading, negated_send(w, i, context));
        }
        if (is_stop_action(w[i])) reading = stronger_reading(reading, stop_action(w, i, context));
        if (is_refusal(w[i])) reading = stronger_reading(reading, read_refusal(w, i, context));
    }
    return reading;
}

// English: read on the sentence with its blanks.
StopReading english_sentence(std::string s) {
    // reply_sentences turned commas into 、, which takes three bytes in UTF-8; the patterns expect
    // the ASCII comma and the bare ending.
    for (size_t at; (at = s.find("、")) != std::string::npos;) s.replace(at, 3, ",");
    while (!s.empty() && (s.back() == '.' || s.back() == '!' || s.back() == '?')) s.pop_back();
    // The first half finds a phrase anywhere. The second is anchored at both ends, so a bare
    // "stop" or "remove" counts only when it is the whole sentence apart from a "please" or
    // thanks.
    static const Pattern kStop(
        "\\b(unsubscribe|opt[- ]?out|remove (me|us|our|my|this)|take (me|us) off|"
        "(please )?stop (sending|e-?mailing|mailing|contacting)|do ?n[o']?t (contact|e-?mail|mail|"
        "send|write)|no more (e-?mails?|mails?|messages?)|no longer (wish|want) to (receive|be "
        "contacted)|not (to )?contact me|off (your|the) (mailing )?list)\\b|^(please "
        ")?(stop|remove|"
        "unsubscribe)( please| me| me please| thanks| thank you)?$");
    static const Pattern kAboutProduct(
        "\\b(feature|function|button|option|pricing|price|plan)s?\\b|\\byour (tool|service|"
        "product|system|software)\\b");
    static const Pattern kNotAsked("\\bdo not hesitate\\b|\\bdon'?t hesitate\\b");
    if (!kStop.contains(s) || kNotAsked.contains(s)) return StopReading::kNotAStop;
    // "please" outweighs a product word: "please unsubscribe me from your service" mentions "your
    // service" and is still a stop.
    if (kAboutProduct.contains(s) && s.find("please") == std::string::npos) {
        return StopReading::kNotAStop;  // "Does your tool have an unsubscribe feature?"
    }
    return StopReading::kStop;
}

// In UTF-8 a byte of 0xE0 or more begins a character of three or four bytes, as kana and kanji
// are; accented Latin letters such as é begin lower and do not count.
bool has_japanese_letters(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0xE0) return true;
    }
    return false;
}

// Without the dictionary: anything that may be a refusal waits for a person.
StopReading without_dictionary(const std::string& s) {
    // Matching on letters cannot tell who refuses what, so this path gives unsure at most and
    // never a stop.
    static const Pattern kCue(
        "停止|解除|不要|結構|無用|遠慮|控え|断|拒否|削除|外し|やめ|止め|いら|要ら|送らない|"
        "送りにならない|送らぬ|必要(は)?(ない|ありません|ございません)");
    return kCue.contains(s) ? StopReading::kUnsure : StopReading::kNotAStop;
}

}  // namespace

// Text without sentences reads as kNotAStop. One clear stop anywhere in the reply decides the
// whole, whatever the other sentences say.
StopReading read_stop_request(std::string_view own_text) {
    const auto sentences = reply_sentences(own_text);
    // Courtesy lines are left out of the count but are still read below. 「お世話になっております。不要です。」 has
    // one substantive sentence and gives a stop; with 「来週は出張です。」 added there are two, and 「不要です」
    // becomes unsure.
    const auto substantive = std::count_if(sentences.begin(), sentences.end(),
                                           [](const std::string& s) { return !is_courtesy(s); });
    const StopContext context{substantive <= 1};
    const auto& morphemes = Morphemes::shared();
    StopReading reading = StopReading::kNotAStop;
    for (const auto& sentence : sentences) {
        // The English patterns also run on Japanese sentences, so a mixed line such as
        // 「unsubscribe お願いします」 is caught even without the dictionary.
        reading = stronger_reading(reading, english_sentence(sentence));
        if (!has_japanese_letters(sentence)) continue;
        reading = stronger_reading(
            reading, morphemes.available() ? japanese_sentence(morphemes.words(sentence), context)
                                           : without_dictionary(sentence));
    }
    return reading;
}

// kNotAStop leaves the switch and shares the last return, so it is named "other".
const char* stop_reading_name(StopReading reading) {
    switch (reading) {
        case StopReading::kStop:
            return "stop";
        case StopReading::kUnsure:
            return "unsure";
        case StopReading::kNotAStop:
            break;
    }
    return "other";
}

}  // namespace kovanta::replies
