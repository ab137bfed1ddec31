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

using Words = std::vector<Morpheme>;
using Pattern = leadgen::UnicodeRegex;

StopReading stronger(StopReading a, StopReading b) { return a > b ? a : b; }

bool is(const Morpheme& w, std::string_view base) { return w.base == base || w.surface == base; }

bool is_sentence_end(const Words& w, size_t i) {
    for (; i < w.size(); ++i) {
        if (w[i].pos != "記号" && !is(w[i], "です") && !is(w[i], "ね") && !is(w[i], "よ") &&
            !is(w[i], "ます")) {
            return false;
        }
    }
    return true;
}

bool is_question(const Words& w) {
    for (size_t i = w.size(); i-- > 0;) {
        if (w[i].surface == "?") return true;
        if (w[i].pos == "記号") continue;
        return w[i].pos == "助詞" && (is(w[i], "か") || is(w[i], "かね") || is(w[i], "かな"));
    }
    return false;
}

bool any_after(const Words& w, size_t from, bool (*test)(const Morpheme&), size_t span = 8) {
    for (size_t i = from; i < w.size() && i < from + span; ++i) {
        if (test(w[i])) return true;
    }
    return false;
}

bool has_request_after(const Words& w, size_t from) {
    return any_after(w, from, is_request_word) ||
           any_after(w, from, [](const Morpheme& m) { return is(m, "できる") || is(m, "出来る"); });
}

// Did the clause after `from` turn to a condition (「不要な場合は」) before its end?
bool conditional_after(const Words& w, size_t from) {
    for (size_t i = from; i < w.size() && i < from + 5; ++i) {
        if (w[i].surface == "、") return false;
        if (is_condition(w[i])) return true;
    }
    return false;
}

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
        if (is(m, word)) return true;
    }
    return false;
}

// The sending of what: 「資料の」送付 is about the documents, 「ご案内の」送付 about our mail.
bool is_sending_noun(const Morpheme& m) {
    return is(m, "送付") || is(m, "送信") || is(m, "発送") || is(m, "配信");
}

// What modifies the noun at `at` through の (or directly, in a compound) decides its kind when it
// names another channel, or when the noun is only the sending of something.
ObjectKind qualified(const Words& w, size_t at, ObjectKind kind) {
    for (size_t i = at, seen = 0; i-- > 0 && seen < 4; ++seen) {
        const auto& m = w[i];
        if (m.pos == "接頭詞" || is(m, "の") || is(m, "で") || is(m, "での") || is(m, "へ") ||
            is(m, "から")) {
            continue;
        }
        if (m.pos != "名詞" && !(m.pos == "動詞" && is_other_channel(m))) break;
        if (is_other_channel(m)) return ObjectKind::kOther;
        if (is_sending_noun(w[at]) && m.detail != "副詞可能" && m.detail != "代名詞") {
            const auto of = object_kind(m);
            if (of != ObjectKind::kGeneric) return of;
        }
        if (m.pos == "名詞" && i + 1 < w.size() && is(w[i + 1], "の")) break;
    }
    return kind;
}

// The object a refusal at `at` is about: the nearest noun before it, over particles, adverbs,
// honorific prefixes and helper verbs, within its clause. A sending verb there («送るのは») is
// our mail.
std::optional<ObjectKind> object_before(const Words& w, size_t at) {
    for (size_t i = at, seen = 0; i-- > 0 && seen < 14; ++seen) {
        const auto& m = w[i];
        if (is_clause_boundary(m)) return std::nullopt;
        if (m.pos == "名詞") {
            if (m.detail == "副詞可能" || m.detail == "代名詞" || m.detail == "数" ||
                is_future_marker(m)) {
                continue;
            }
            const auto kind = object_kind(m);
            if (kind != ObjectKind::kGeneric) return qualified(w, i, kind);
            continue;
        }
        if (is_send_verb(m)) return ObjectKind::kMail;
        if (m.pos == "動詞" && !is_verb_helper(m) && !is(m, "つく") && !is(m, "関する") &&
            !is(m, "対する") && !is(m, "いう")) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// 「不要ですが、」: the clause goes on to something else.
bool contrast_after(const Words& w, size_t at) {
    for (size_t i = at + 1; i < w.size() && w[i].surface != "、"; ++i) {
        if (w[i].pos == "助詞" && w[i].detail == "接続助詞" &&
            (is(w[i], "が") || is(w[i], "けど") || is(w[i], "けれど") || is(w[i], "けれども"))) {
            return true;
        }
    }
    return false;
}

bool future_in(const Words& w) {
    return std::any_of(w.begin(), w.end(), [](const Morpheme& m) { return is_future_marker(m); });
}

struct Context {
    bool only_request = false;  // the reply says nothing else of substance
};

// A refusal with no object named: 「不要です」「結構です」「停止してください」.
StopReading bare(const Words& w, size_t at, const Context& context) {
    if (is(w[at], "結構") || is(w[at], "大丈夫")) {
        // 「来週の月曜日で結構です」「いただければ結構です」: fine, not no.
        if (at > 0 && (is(w[at - 1], "で") || is(w[at - 1], "ば") || is(w[at - 1], "なら") ||
                       is(w[at - 1], "たら") || is(w[at - 1], "でも"))) {
            return StopReading::kNotAStop;
        }
        // 「結構です、では来週に」.
        for (size_t i = at + 1; i < w.size(); ++i) {
            if (w[i].surface != "、" || i + 1 >= w.size()) continue;
            for (const char* next :
                 {"では", "それでは", "じゃあ", "じゃ", "それなら", "でしたら"}) {
                if (is(w[i + 1], next)) return StopReading::kNotAStop;
            }
        }
    }
    const bool future = future_in(w);
    if (contrast_after(w, at) && !future) return StopReading::kNotAStop;  // 「今回は不要ですが、」
    if (future || context.only_request) return StopReading::kStop;
    return StopReading::kUnsure;
}

bool declines_an_offer(const Words& w, size_t at) {
    for (size_t i = at, seen = 0; i-- > 0 && seen < 8; ++seen) {
        if (w[i].pos != "名詞") continue;
        if (is(w[i], "件") || w[i].detail == "副詞可能") continue;
        return is(w[i], "提案");
    }
    return false;
}

StopReading by_object(const Words& w, size_t at, const Context& context, bool removal) {
    const auto object = object_before(w, at);
    if (!object) return bare(w, at, context);
    if (*object == ObjectKind::kMail) {
        if (contrast_after(w, at)) return StopReading::kUnsure;
        // 「ご提案の件、不要です」 declines this offer; 「今後のご提案は不要です」 all of them.
        if (declines_an_offer(w, at) && !future_in(w)) return StopReading::kUnsure;
        return StopReading::kStop;
    }
    if (*object == ObjectKind::kList) return removal ? StopReading::kStop : StopReading::kUnsure;
    return StopReading::kNotAStop;
}

// 送らないでください, お送りくださらないよう, お送りにならないで, 送ってこないで,
// ご連絡いただかなくて 結構です, 送るな.
StopReading negated_send(const Words& w, size_t verb, const Context& context) {
    size_t i = verb + 1;
    // A sending noun becomes a verb only with a helper: 「ご連絡しないで」, not 「連絡ない」.
    if (w[verb].pos == "名詞" && (i >= w.size() || !is_verb_helper(w[i]))) {
        return StopReading::kNotAStop;
    }
    while (i < w.size() && i < verb + 8 && is_verb_helper(w[i])) ++i;
    if (i < w.size() && w[i].pos == "助詞" && is(w[i], "な") && is_sentence_end(w, i + 1)) {
        return StopReading::kStop;  // 送るな
    }
    if (i >= w.size() || !is_negation(w[i])) return StopReading::kNotAStop;
    const size_t after = i + 1;
    bool asked = false;
    for (size_t k = after; k < w.size() && k < after + 6; ++k) {
        if (is(w[k], "で") && (k + 1 >= w.size() || is_request_word(w[k + 1]) ||
                               w[k + 1].pos == "記号" || is(w[k + 1], "ね"))) {
            asked = true;
        }
        if (is(w[k], "よう") || is(w[k], "ように")) asked = asked || has_request_after(w, k + 1);
        if (is(w[k], "て") && k + 1 < w.size() &&
            (is(w[k + 1], "結構") || is(w[k + 1], "大丈夫") || is(w[k + 1], "いい") ||
             is(w[k + 1], "よい") || is(w[k + 1], "良い") || is(w[k + 1], "構う"))) {
            asked = true;
        }
    }
    if (!asked && is(w[i], "ない") && is_sentence_end(w, after)) {
        // 「もう送らないで」 without ください ends on で, read above; a bare 「送らない」 is a
        // statement.
        return StopReading::kNotAStop;
    }
    if (!asked) return StopReading::kNotAStop;
    const auto object = object_before(w, verb);
    if (!object || *object == ObjectKind::kMail || *object == ObjectKind::kList) {
        return StopReading::kStop;
    }
    (void)context;
    return StopReading::kUnsure;  // 「紙の資料は送らないでください」: maybe not our mail
}

// A noun straight after a stop word makes it a name, not a request: 配信停止機能, 稼働停止期間,
// 停止中. 「配信停止の方法」「停止希望」 still ask.
bool names_a_thing(const Words& w, size_t at) {
    size_t i = at + 1;
    if (i < w.size() && is(w[i], "の") && i + 1 < w.size()) {
        return !is_request_noun(w[i + 1]);
    }
    return i < w.size() && w[i].pos == "名詞" && !is_request_noun(w[i]);
}

// 要る in kana too: 「いりません」「いらない」 (not いる, to be).
bool is_need_verb(const Morpheme& m) {
    if (m.pos != "動詞") return false;
    if (m.base == "要る") return true;
    return m.base == "いる" && (m.surface.rfind("いら", 0) == 0 || m.surface.rfind("いり", 0) == 0);
}

// 不要です, ご無用に願います, お断りします, 必要ありません, 要りません, お控えください …
StopReading refusal(const Words& w, size_t at, const Context& context) {
    const auto& m = w[at];
    const bool question = is_question(w);
    if (names_a_thing(w, at) || conditional_after(w, at + 1)) return StopReading::kNotAStop;

    if (is(m, "不要") || is(m, "無用") || is(m, "辞退") || is(m, "勘弁")) {
        if (question && !has_request_after(w, at + 1)) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is(m, "結構")) {
        if (m.pos == "副詞") return StopReading::kNotAStop;
        const bool stands = at + 1 >= w.size() ||
                            (w[at + 1].pos == "助動詞" && !is(w[at + 1], "な")) ||
                            w[at + 1].pos == "記号" || is(w[at + 1], "で");
        if (!stands || question) return StopReading::kNotAStop;
        if (at + 2 < w.size() && is(w[at + 1], "です") &&
            (is(w[at + 2], "ね") || is(w[at + 2], "よね"))) {
            return StopReading::kNotAStop;  // 「結構ですね」: that sounds good
        }
        return by_object(w, at, context, false);
    }
    if (is(m, "必要")) {
        const bool denied = any_after(w, at + 1, is_negation, 7) ||
                            any_after(
                                w, at + 1, [](const Morpheme& x) { return is(x, "なし"); }, 2);
        if (!denied || question) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is_need_verb(m)) {
        if (!any_after(w, at + 1, is_negation, 3) || question) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is(m, "断る") || is(m, "お断り") || is(m, "断り")) {
        if (question) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is(m, "受け付ける") || is(m, "受け取る") || is(m, "受ける") || is(m, "受信")) {
        if (!any_after(w, at + 1, is_negation, 5)) return StopReading::kNotAStop;
        const auto object = object_before(w, at);
        return object && *object == ObjectKind::kMail ? StopReading::kStop : StopReading::kNotAStop;
    }
    if (is(m, "控える") || is(m, "差し控える") || is(m, "遠慮")) {
        if (at + 1 < w.size()) {
            for (const char* free :
                 {"なく", "無く", "なし", "ない", "せ", "せず", "なさら", "は"}) {
                if (w[at + 1].surface == free) return StopReading::kNotAStop;  // ご遠慮なく
            }
        }
        if (!has_request_after(w, at + 1)) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is(m, "希望")) {
        // 「配信は希望しません」; 「停止を希望します」 is read as the request it carries.
        const bool refused =
            at + 1 < w.size() &&
            (is(w[at + 1], "する") || is(w[at + 1], "いたす") || is(w[at + 1], "致す")) &&
            any_after(w, at + 2, is_negation, 3);
        if (!refused || question) return StopReading::kNotAStop;
        return by_object(w, at, context, false);
    }
    if (is(m, "迷惑")) {
        // 「迷惑です」「迷惑なので」「迷惑しています」, not 「ご迷惑をおかけし」 or 「迷惑メール」.
        const bool said = at + 1 >= w.size() || w[at + 1].pos == "助動詞" || is(w[at + 1], "する");
        return said ? StopReading::kUnsure : StopReading::kNotAStop;
    }
    return StopReading::kNotAStop;
}

// 停止, 中止, 解除, 拒否, 削除, 止める, やめる, 外す: an action that must be asked for.
StopReading stop_action(const Words& w, size_t at, const Context& context) {
    if (names_a_thing(w, at)) return StopReading::kNotAStop;
    const bool removal =
        is(w[at], "解除") || is(w[at], "削除") || is(w[at], "外す") || is(w[at], "はずす");
    const bool asked = has_request_after(w, at + 1) || is_sentence_end(w, at + 1) ||
                       (at + 1 < w.size() && (is(w[at + 1], "で") || is(w[at + 1], "て")) &&
                        is_sentence_end(w, at + 2));
    // 「受信拒否します」「解除します」: the person does it, or says it is done for them.
    bool declared = false;
    if (at + 2 < w.size() &&
        (is(w[at + 1], "する") || is(w[at + 1], "いたす") || is(w[at + 1], "致す"))) {
        declared = is(w[at + 2], "ます") && is_sentence_end(w, at + 3);
    }
    if (!asked && !declared) {
        if (is_question(w) && object_before(w, at) == ObjectKind::kMail)
            return StopReading::kUnsure;
        return StopReading::kNotAStop;
    }
    return by_object(w, at, context, removal);
}

bool is_stop_action(const Morpheme& m) {
    for (const char* word : {"停止", "中止", "解除", "拒否", "削除", "中断", "止める", "やめる",
                             "止す", "外す", "はずす"}) {
        if (is(m, word)) return true;
    }
    return false;
}

bool is_refusal(const Morpheme& m) {
    if (is_need_verb(m)) return true;
    for (const char* word : {"不要", "無用", "辞退", "勘弁", "結構", "必要", "要る", "断る",
                             "お断り", "断り", "受け付ける", "受け取る", "受ける", "受信", "控える",
                             "差し控える", "遠慮", "迷惑", "希望"}) {
        if (is(m, word)) return true;
    }
    return false;
}

// The dictionary reads some honorific verb forms as nouns: お「送り」くださらない,
// お「控え」願います. Before a helper or a request they are the verb.
Words with_verbs(Words w) {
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

StopReading japanese_sentence(const Words& words, const Context& context) {
    const auto w = with_verbs(words);
    StopReading reading = StopReading::kNotAStop;
    for (size_t i = 0; i < w.size(); ++i) {
        if (is_send_verb(w[i]) || is_send_noun(w[i])) {
            reading = stronger(reading, negated_send(w, i, context));
        }
        if (is_stop_action(w[i])) reading = stronger(reading, stop_action(w, i, context));
        if (is_refusal(w[i])) reading = stronger(reading, refusal(w, i, context));
    }
    return reading;
}

// English: read on the sentence with its blanks.
StopReading english_sentence(std::string s) {
    for (size_t at; (at = s.find("、")) != std::string::npos;) s.replace(at, 3, ",");
    while (!s.empty() && (s.back() == '.' || s.back() == '!' || s.back() == '?')) s.pop_back();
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
    if (kAboutProduct.contains(s) && s.find("please") == std::string::npos) {
        return StopReading::kNotAStop;  // "Does your tool have an unsubscribe feature?"
    }
    return StopReading::kStop;
}

bool has_japanese(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0xE0) return true;
    }
    return false;
}

// Without the dictionary: anything that may be a refusal waits for a person.
StopReading without_dictionary(const std::string& s) {
    static const Pattern kCue(
        "停止|解除|不要|結構|無用|遠慮|控え|断|拒否|削除|外し|やめ|止め|いら|要ら|送らない|"
        "送りにならない|送らぬ|必要(は)?(ない|ありません|ございません)");
    return kCue.contains(s) ? StopReading::kUnsure : StopReading::kNotAStop;
}

}  // namespace

StopReading read_stop_request(std::string_view own_text) {
    const auto sentences = reply_sentences(own_text);
    const auto substantive = std::count_if(sentences.begin(), sentences.end(),
                                           [](const std::string& s) { return !is_courtesy(s); });
    const Context context{substantive <= 1};
    const auto& morphemes = Morphemes::shared();
    StopReading reading = StopReading::kNotAStop;
    for (const auto& sentence : sentences) {
        reading = stronger(reading, english_sentence(sentence));
        if (!has_japanese(sentence)) continue;
        reading = stronger(reading, morphemes.available()
                                        ? japanese_sentence(morphemes.words(sentence), context)
                                        : without_dictionary(sentence));
    }
    return reading;
}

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
