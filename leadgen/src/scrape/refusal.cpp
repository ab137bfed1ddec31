#include "leadgen/scrape/refusal.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "leadgen/scrape/html_document.hpp"
#include "leadgen/text/unicode_regex.hpp"
#include "normalized_text.hpp"
#include "unicode_text.hpp"

namespace leadgen {
namespace {

constexpr char16_t kRefusalPattern[] =
    u"(?:営業|セールス|売り込み|勧誘|広告)[^。\\r\\n]{0,25}"
    u"(?:お断り|ご遠慮|お控え|控えて|禁止|対応いたしかね|返信いたしかね)";
constexpr int32_t kContextChars = 10;
// In UTF-16 units: "セールス", a gap of 25 characters that may each take two, "対応いたしかね".
constexpr int32_t kLongestNotice = 4 + 2 * 25 + 7;

constexpr std::array<const char16_t*, 7> kRefusalWords = {
    u"お断り", u"ご遠慮", u"お控え", u"控えて", u"禁止", u"対応いたしかね", u"返信いたしかね"};

// Where the first refusal word starts, or -1.
int32_t first_refusal_word(const icu::UnicodeString& text) {
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t c = text[i];
        if (c != u'お' && c != u'ご' && c != u'控' && c != u'禁' && c != u'対' && c != u'返')
            continue;
        for (const char16_t* word : kRefusalWords) {
            if (word[0] == c &&
                text.compare(i, std::char_traits<char16_t>::length(word), word) == 0) {
                return i;
            }
        }
    }
    return -1;
}

bool may_start_notice(char16_t c) {
    return c == u'営' || c == u'セ' || c == u'売' || c == u'勧' || c == u'広';
}

}  // namespace

std::string find_sales_refusal(std::string_view normalized_text) {
    return detail::sales_refusal_in(to_unicode(normalized_text));
}

namespace detail {

std::string sales_refusal_in(const icu::UnicodeString& text) {
    static const UnicodeRegex pattern(kRefusalPattern);
    // Refusal words are rare; a notice ends with one, so it starts shortly before the first.
    const int32_t first_refusal = first_refusal_word(text);
    if (first_refusal < 0) return {};

    std::unique_ptr<icu::RegexMatcher> matcher;
    const int32_t length = text.length();
    // The leftmost match starts at the first place where the pattern fits, and it can only start
    // at the first character of a sales word.
    for (int32_t i = std::max(0, first_refusal - kLongestNotice); i < length; ++i) {
        if (!may_start_notice(text[i])) continue;
        if (!matcher) matcher = pattern.matcher(text);
        UErrorCode status = U_ZERO_ERROR;
        matcher->region(i, std::min(length, i + kLongestNotice), status);
        if (U_FAILURE(status) || !matcher->lookingAt(status) || U_FAILURE(status)) continue;
        const int32_t from = text.moveIndex32(i, -kContextChars);
        const int32_t to = text.moveIndex32(matcher->end(status), kContextChars);
        return std::string(trim_space(to_utf8(icu::UnicodeString(text, from, to - from))));
    }
    return {};
}

}  // namespace detail
}  // namespace leadgen
