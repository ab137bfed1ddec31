/*
 * Finds telephone and fax numbers in free text and sorts them by the keyword that precedes them.
 * The text is first brought to one form of digits and dashes, then a cheap test picks the places
 * where the regular expression is tried. A match is rewritten with hyphens, checked by its digits
 * alone and stored in one of two NumberBook objects. A book identifies a number by its digits, so
 * differently written forms of one number share an entry.
 */
#include "leadgen/scrape/phones.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "leadgen/text/unicode_regex.hpp"
#include "normalized_text.hpp"
#include "unicode_text.hpp"

namespace leadgen {
namespace {

// The four shapes in order of preference; the first that fits at a position wins.
constexpr char16_t kNumberPattern[] =
    u"(?<![\\d\\-])(?:"
    u"\\(0[0-9]{1,4}\\)\\s?[0-9]{1,4}-[0-9]{3,4}"
    u"|0[0-9]{1,4}\\([0-9]{1,4}\\)[0-9]{3,4}"
    u"|0[0-9]{1,4}[\\-.\\s][0-9]{1,4}[\\-.\\s][0-9]{3,4}"
    u"|0[0-9]{9,10}"
    u")(?![\\d\\-])";
// The bracketed shape is the longest: 1 + 5 + 1 + 1 + 4 + 1 + 4 = 17 units.
constexpr int32_t kLongestNumber = 17;  // "(0AAAA) BBBB-CCCC"
constexpr int kFewestDigits = 6;        // "0A-B-CCC"
constexpr int32_t kContextChars = 15;

constexpr std::array<const char16_t*, 4> kPhoneKeywords = {u"tel", u"電話", u"phone", u"代表"};
constexpr std::array<const char16_t*, 4> kFaxKeywords = {u"fax", u"ファックス", u"ファクス",
                                                         u"ﾌｧｯｸｽ"};

// Ten digits need a second digit other than 0, so "0000000000" fails. Eleven digits pass only with
// a listed prefix: "09012345678" does, "06123456789" does not.
bool is_valid_number(const std::string& digits) {
    if (digits.size() == 10) return digits[0] == '0' && digits[1] != '0';
    if (digits.size() != 11) return false;
    for (const char* prefix : {"050", "070", "080", "090", "0800"}) {
        if (digits.starts_with(prefix)) return true;
    }
    return false;
}

int32_t last_keyword(const icu::UnicodeString& context, const auto& keywords) {
    int32_t last = -1;
    for (const char16_t* keyword : keywords) {
        last = std::max(last, context.lastIndexOf(icu::UnicodeString(keyword)));
    }
    return last;
}

// Looks at up to 15 characters before the number, fewer near the start of the text. The keyword
// that starts last decides: in "FAX/TEL " fax is at 0 and tel at 4, so the number is a telephone.
// With no keyword both sides are -1 and it is a telephone too.
bool is_fax_context(const icu::UnicodeString& text, int32_t start) {
    const int32_t from = text.moveIndex32(start, -kContextChars);
    icu::UnicodeString context(text, from, start - from);
    // The keywords are in lower case; the root locale keeps the result independent of the
    // machine's language setting.
    context.toLower(icu::Locale::getRoot());
    return last_keyword(context, kFaxKeywords) > last_keyword(context, kPhoneKeywords);
}

// Brackets, white space and dots become single hyphens, none at the ends.
std::string display_form(const std::string& matched) {
    std::string out;
    for (char c : matched) {
        const bool separator =
            c == '(' || c == ')' || c == '.' || c == '-' || static_cast<unsigned char>(c) <= ' ';
        if (!separator) {
            // Runs of separators collapse here: in "(078) 123-4567" the first bracket is dropped
            // because nothing precedes it, and ") " gives one hyphen, so the result is
            // "078-123-4567".
            out += c;
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    if (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

bool is_ascii_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Cheap tests that every number passes: it starts with "0" or "(0", does not follow a digit or
// "-", and has at least six digits within its longest length.
bool may_start_number(const icu::UnicodeString& text, int32_t i) {
    const int32_t length = text.length();
    const char16_t c = text[i];
    if (!(c == u'0' || (c == u'(' && i + 1 < length && text[i + 1] == u'0'))) return false;
    // The pattern's \d covers digits beyond ASCII, hence u_isdigit here, while the count below
    // takes ASCII digits only, like the pattern's [0-9].
    if (i > 0 && (u_isdigit(text[i - 1]) || text[i - 1] == u'-')) return false;
    int digits = 0;
    for (int32_t j = i; j < std::min(length, i + kLongestNumber) && digits < kFewestDigits; ++j) {
        digits += is_ascii_digit(text[j]) ? 1 : 0;
    }
    return digits >= kFewestDigits;
}

}  // namespace

std::string digits_of(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

// Entries keep the order of first arrival, and index_ maps digits to a position in entries_. A
// repeated number adds no entry; it can only replace a stored form that has no hyphen with one
// that has.
void NumberBook::add(std::string_view display) {
    std::string digits = digits_of(display);
    const auto found = index_.find(digits);
    if (found == index_.end()) {
        // The size is taken before the append, so it is the position of the new entry; digits is
        // copied here because the next line moves it away.
        index_.emplace(digits, entries_.size());
        entries_.emplace_back(std::move(digits), std::string(display));
        return;
    }
    std::string& stored = entries_[found->second].second;
    if (display.find('-') != std::string_view::npos && stored.find('-') == std::string::npos) {
        stored = display;
    }
}

PhoneNumbers extract_phone_numbers(std::string_view text) {
    // Full-width digits and brackets become ASCII here, which the pattern relies on.
    icu::UnicodeString normalized = detail::nfkc(to_unicode(text));
    detail::unify_digit_dashes(normalized);
    return detail::phone_numbers_in(normalized);
}

namespace detail {

PhoneNumbers phone_numbers_in(const icu::UnicodeString& text) {
    static const UnicodeRegex pattern(kNumberPattern);
    NumberBook phones;
    NumberBook faxes;
    std::unique_ptr<icu::RegexMatcher> matcher;
    const int32_t length = text.length();
    // Only a "0" or "(0" can start a number, so the matcher runs at those places only.
    for (int32_t i = 0; i < length; ++i) {
        if (!may_start_number(text, i)) continue;
        if (!matcher) {
            matcher = pattern.matcher(text);
            // Lets the lookbehind see the character before the region; with the default opaque
            // bounds it would be hidden.
            matcher->useTransparentBounds(true);
        }
        UErrorCode status = U_ZERO_ERROR;
        // The extra unit keeps the character after a longest number in the region for the
        // lookahead.
        matcher->region(i, std::min(length, i + kLongestNumber + 1), status);
        if (U_FAILURE(status) || !matcher->lookingAt(status) || U_FAILURE(status)) continue;
        const int32_t end = matcher->end(status);
        const std::string matched = to_utf8(icu::UnicodeString(text, i, end - i));
        const std::string display = display_form(matched);
        const std::string digits = digits_of(display);
        if (is_valid_number(digits)) {
            NumberBook& book = is_fax_context(text, i) ? faxes : phones;
            // The check keeps the first form within one text; add alone would let a later
            // hyphenated form replace bare digits.
            if (!book.contains_digits(digits)) book.add(display);
        }
        // The loop's increment then continues right after the match, whether or not the number was
        // accepted.
        i = end - 1;
    }
    PhoneNumbers out;
    for (const auto& [digits, display] : phones.entries()) out.phones.push_back(display);
    for (const auto& [digits, display] : faxes.entries()) {
        // A number seen in both contexts is reported as a telephone only, whichever came first.
        if (!phones.contains_digits(digits)) out.faxes.push_back(display);
    }
    return out;
}

}  // namespace detail
}  // namespace leadgen
