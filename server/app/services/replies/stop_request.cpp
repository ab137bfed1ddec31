#include "app/services/replies/stop_request.hpp"

#include <unicode/unistr.h>

#include <string>
#include <vector>

#include "leadgen/scrape/normalize.hpp"
#include "leadgen/text/unicode_regex.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::replies {

namespace {

using Pattern = leadgen::UnicodeRegex;

// Sentences are compared lower case, NFKC-folded, with blanks, commas and quote brackets taken
// out, so 「配 信 停 止」, "ｕｎｓｕｂｓｃｒｉｂｅ" and "Un subscribe" read as written together.

// Requests that mean "stop" wherever they stand.
const Pattern kAlways(
    "配信(の|を)?(停止|中止|解除|拒否|止め|とめ|やめ)"
    "|(お)?(送|おく)らないで|(送信|送付|配信)(を)?しないで|送ってこないで"
    "|(連絡|メール|めーる)(を|は)?(しないで|送らないで|送信しないで)"
    "|(送|おく)っていただかなくて|お送りいただかなくて"
    "|(受信|メール)(を)?拒否"
    "|(登録|購読|メルマガ|リスト)(を|の|から)?(解除|削除|外して|はずして)"
    "|アドレス(を)?(削除|消して)"
    "|unsubscribe|opt-?out|remove(me|my)|takemeoff"
    "|do(n'?t|not)(contact|e-?mail|mail|send|write)"
    "|nomore(e-?mails?|mails?|messages?)|stop(sending|e-?mailing|mailing|contacting)");

// 「停止」 asked for: 「停止してください」「停止を希望します」「停止でお願いします」.
const Pattern kStopAsked(
    "停止(して|を|で)?(ください|下さい|ほしい|欲しい|もらえ|いただ|頂|願|お願|希望)");

// A whole sentence that is only the answer: 「停止」「不要です」「結構です」, "stop".
const Pattern kBareAnswer(
    "^(please)?(停止|配信停止|不要|要らない|いらない|結構|お断り|stop|remove)"
    "(です|で|します|いたします|致します|でお願いします|お願いします|please)?$");

// 「不要」「結構」「お断り」… about being contacted: 「今後のご連絡は不要です」.
const Pattern kRefusal(
    "(今後|以後|以降|もう|連絡|メール|めーる|案内|営業の|営業メール|営業電話|営業は|提案|配信|"
    "送信|dm|お知らせ|情報提供)"
    ".*(不要|必要(は)?(ありません|ございません|ない)|結構(です|でござい|$)|お控え|控えて|"
    "ご遠慮|遠慮(して|ください|願)|お断り|断ります|要りません|いりません)");

// Where 「不要」 and the like answer something else: a reply not needed, 「不要な場合は」 (the
// footer's own wording), 「もう少し」.
const Pattern kRefusalElsewhere(
    "返信|返事|折り返し|不要な場合|不要であれば|不要でしたら|もう少し|もうすこし");

// A sentence about the product, not about the mail: 「配信停止機能はありますか」.
const Pattern kAboutProduct("機能|ツール|製品|料金|プラン|オプション|feature|pricing");
const Pattern kAboutTheirOffer("御社|貴社|サービス|システム");
const Pattern kRequestForm("ください|下さい|いただけ|頂け|もらえ|くれ|願");

std::vector<icu::UnicodeString> sentences(std::string_view text) {
    // 不要不急 and 営業時間 name other things; they go before the sentence is read.
    auto folded = leadgen::to_unicode(leadgen::utf8_to_lower(leadgen::normalize_text(text)));
    const icu::UnicodeString nothing;
    for (const char* other : {"不要不急", "営業時間", "営業日"}) {
        folded.findAndReplace(leadgen::to_unicode(other), nothing);
    }
    folded.findAndReplace(leadgen::to_unicode("’"), leadgen::to_unicode("'"));
    std::vector<icu::UnicodeString> out;
    icu::UnicodeString current;
    const auto flush = [&](UChar32 end) {
        if (end == u'?') current.append(end);
        if (!current.isEmpty()) out.push_back(current);
        current.remove();
    };
    for (int32_t i = 0; i < folded.length();) {
        const UChar32 c = folded.char32At(i);
        i += U16_LENGTH(c);
        if (c == u'\n' || c == u'。' || c == u'.' || c == u'!' || c == u'?' || c == u'♪') {
            flush(c);
        } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'、' || c == u',' || c == u'「' ||
                   c == u'」' || c == u'『' || c == u'』' || c == u'"' || c == u'\u3000') {
            continue;
        } else {
            current.append(c);
        }
    }
    flush(0);
    return out;
}

bool is_question(const icu::UnicodeString& sentence) {
    static const auto ka = leadgen::to_unicode("か");
    static const auto kane = leadgen::to_unicode("かね");
    return sentence.endsWith(icu::UnicodeString(u'?')) || sentence.endsWith(ka) ||
           sentence.endsWith(kane);
}

bool sentence_asks_to_stop(const icu::UnicodeString& sentence) {
    if (kAboutProduct.contains(sentence)) return false;
    if (is_question(sentence) && !kRequestForm.contains(sentence) &&
        kAboutTheirOffer.contains(sentence)) {
        return false;
    }
    if (kAlways.contains(sentence) || kStopAsked.contains(sentence)) return true;
    auto bare = sentence;
    if (bare.endsWith(icu::UnicodeString(u'?'))) bare.truncate(bare.length() - 1);
    if (kBareAnswer.contains(bare)) return true;
    return kRefusal.contains(sentence) && !kRefusalElsewhere.contains(sentence);
}

}  // namespace

bool asks_to_stop(std::string_view own_text) {
    for (const auto& sentence : sentences(own_text)) {
        if (sentence_asks_to_stop(sentence)) return true;
    }
    return false;
}

}  // namespace kovanta::replies
