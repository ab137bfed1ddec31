/*
 * Sorts single morphemes into the classes that the reading of a stop request is built from. Each
 * test looks the word up in a fixed set, by dictionary form or by the form written, and some also
 * require a part of speech. The classes overlap on purpose of use: 一切 is both a generic noun and a
 * future marker, and いただく is both a helper and a request word, so a caller cannot treat one match
 * as ruling out another. The sets are built on first use and never changed.
 */
#include "app/services/replies/stop_words.hpp"

#include <set>
#include <string>

namespace kovanta::replies {

namespace {

using WordSet = std::set<std::string, std::less<>>;

// Either form is enough. The base finds inflected words, such as 送ら under 送る; the surface finds
// entries listed as written, such as なら, whose dictionary form is だ. The comparison is exact, so
// the Latin entries match only in lower case.
bool in_set(const WordSet& words, const Morpheme& word) {
    return words.count(word.base) > 0 || words.count(word.surface) > 0;
}

}  // namespace

// The first matching class wins, so a noun listed as mail or list keeps that class even when it is
// tagged as a suffix. Whole words are compared: 送信 is mail, while 送信先 is a list.
ObjectKind object_kind(const Morpheme& noun) {
    static const WordSet kMail = {"メール",
                                  "eメール",
                                  "e-mail",
                                  "email",
                                  "mail",
                                  "mails",
                                  "案内",
                                  "連絡",
                                  "配信",
                                  "送信",
                                  "送付",
                                  "dm",
                                  "ダイレクトメール",
                                  "メルマガ",
                                  "メールマガジン",
                                  "ニュースレター",
                                  "マガジン",
                                  "お知らせ",
                                  "知らせ",
                                  "広告",
                                  "宣伝",
                                  "営業",
                                  "勧誘",
                                  "セールス",
                                  "提案",
                                  "情報提供",
                                  "提供",
                                  "情報",
                                  "便り",
                                  "アドレス",
                                  "メールアドレス",
                                  "受信",
                                  "発送",
                                  "売り込み",
                                  "アプローチ",
                                  "pr",
                                  "お送り",
                                  "受け取り",
                                  "受取",
                                  "送り"};
    static const WordSet kList = {"リスト", "宛先", "送信先", "配信先",       "名簿",
                                  "対象",   "登録", "一覧",   "データベース", "メーリングリスト",
                                  "送付先", "購読"};
    static const WordSet kGeneric = {"類",   "もの",   "物",   "こと", "事",   "件",    "等",
                                     "など", "たぐい", "全般", "一切", "全て", "すべて"};
    if (in_set(kMail, noun)) return ObjectKind::kMail;
    if (in_set(kList, noun)) return ObjectKind::kList;
    // Dependent nouns (非自立) and suffixes (接尾) have no object of their own, so they count as
    // generic even when they are not listed.
    if (in_set(kGeneric, noun) || noun.detail == "非自立" || noun.detail == "接尾") {
        return ObjectKind::kGeneric;
    }
    return ObjectKind::kOther;
}

// 送れる is listed beside 送る because the potential verb has a dictionary form of its own.
bool is_send_verb(const Morpheme& word) {
    static const WordSet kVerbs = {"送る",       "届ける",     "よこす", "寄越す", "送り付ける",
                                   "送りつける", "送り届ける", "送れる", "配る"};
    return word.pos == "動詞" && in_set(kVerbs, word);
}

// All of these nouns are also in kMail above, so the same word can be the thing refused or the act
// of sending it.
bool is_send_noun(const Morpheme& word) {
    static const WordSet kNouns = {"送付", "送信", "配信", "連絡", "案内",       "メール", "営業",
                                   "勧誘", "発送", "dm",   "提案", "アプローチ", "お送り"};
    return word.pos == "名詞" && in_set(kNouns, word);
}

bool is_verb_helper(const Morpheme& word) {
    static const WordSet kVerbs = {
        "する", "なさる", "いただく", "頂く",   "くださる", "下さる",     "くる",      "来る",
        "なる", "もらう", "貰う",     "いく",   "おく",     "致す",       "いたす",    "続ける",
        "せる", "させる", "れる",     "られる", "頂ける",   "いただける", "差し上げる"};
    static const WordSet kParticles = {"て", "で", "に"};
    // Verbs and auxiliaries are looked up only among the verbs, particles only among て, で and に. A
    // で tagged as an auxiliary is therefore no helper.
    if (word.pos == "動詞" || word.pos == "助動詞") return in_set(kVerbs, word);
    return word.pos == "助詞" && in_set(kParticles, word);
}

// The tag matters: the ん of 「んです」 is tagged as a noun and must not turn the sentence negative.
bool is_negation(const Morpheme& word) {
    static const WordSet kNot = {"ない", "ぬ", "ん", "無い"};
    return (word.pos == "助動詞" || word.pos == "形容詞") && in_set(kNot, word);
}

// No part of speech is required, since the set mixes verbs, nouns, adjectives and the auxiliary
// たい.
bool is_request_word(const Morpheme& word) {
    static const WordSet kRequest = {
        "ください", "下さい", "くださる", "下さる", "いただく",   "頂く",   "いただける", "頂ける",
        "願う",     "お願い", "願い",     "希望",   "ほしい",     "欲しい", "たい",       "もらう",
        "もらえる", "貰う",   "くれる",   "頼む",   "申し上げる", "要望",   "願える"};
    return in_set(kRequest, word);
}

bool is_future_marker(const Morpheme& word) {
    static const WordSet kFuture = {"今後",   "以後", "以降",     "もう", "二度と", "これ以上",
                                    "金輪際", "一切", "今後とも", "次回", "永久"};
    return in_set(kFuture, word);
}

bool is_condition(const Morpheme& word) {
    static const WordSet kCondition = {"場合", "なら", "ならば", "たら",     "際",      "とき",
                                       "時",   "ば",   "れば",   "でしたら", "であれば"};
    return in_set(kCondition, word);
}

// 希望, 要望, お願い and 願い are request words as well, so both tests hold for them.
bool is_request_noun(const Morpheme& word) {
    static const WordSet kNouns = {"希望", "依頼", "手続き",   "手続",   "処理", "方法", "お願い",
                                   "願い", "申請", "申し込み", "やり方", "要望", "手順"};
    return in_set(kNouns, word);
}

}  // namespace kovanta::replies
