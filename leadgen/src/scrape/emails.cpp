#include "leadgen/scrape/emails.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "leadgen/scrape/html_document.hpp"
#include "leadgen/scrape/url.hpp"
#include "leadgen/text/hex_digit.hpp"
#include "leadgen/text/unicode_regex.hpp"
#include "normalized_text.hpp"
#include "ordered_set.hpp"
#include "unicode_text.hpp"

namespace leadgen {
namespace {

constexpr char16_t kSpelledAtPattern[] =
    u"\\s*(?:\\[at\\]|\\(at\\)|\\{at\\}|\\[@\\]|\\(@\\)|★|☆)\\s*";
constexpr char16_t kAddressPattern[] =
    u"(?<![\\w.+\\-])[A-Za-z0-9][A-Za-z0-9._%+\\-]*@"
    u"[A-Za-z0-9\\-]+(?:\\.[A-Za-z0-9\\-]+)*\\.[A-Za-z]{2,}";
constexpr std::size_t kMaxAddressLength = 100;
constexpr std::string_view kCloudflarePath = "/cdn-cgi/l/email-protection#";

bool is_local_char(char16_t c) {
    return (c < 0x80 && (u_isalnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'));
}

bool is_domain_char(char16_t c) { return c < 0x80 && (u_isalnum(c) || c == '.' || c == '-'); }

// Where a written-out at sign may start: "★", "☆", or a bracket before "@" or "a".
bool may_start_spelled_at(const icu::UnicodeString& text, int32_t i) {
    const char16_t c = text[i];
    if (c == u'★' || c == u'☆') return true;
    return (c == u'[' || c == u'(' || c == u'{') && i + 1 < text.length() &&
           (text[i + 1] == u'@' || text[i + 1] == u'a' || text[i + 1] == u'A');
}

// The white space that the pattern's "\s" stands for.
bool is_pattern_space(UChar32 c) {
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' ||
           (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0;
}

// Every written-out at sign, with the white space around it, becomes "@"; nothing when there is
// none. The pattern runs only where one may start, over the white space before it and a few
// characters after.
std::optional<icu::UnicodeString> replace_spelled_at(const icu::UnicodeString& text,
                                                     const UnicodeRegex& pattern) {
    constexpr int32_t kLongestSign = 4;  // "[at]"
    std::unique_ptr<icu::RegexMatcher> matcher;
    const int32_t length = text.length();
    icu::UnicodeString out;
    int32_t copied = 0;  // text before this is in `out` or replaced
    for (int32_t i = 0; i < length; ++i) {
        if (!may_start_spelled_at(text, i)) continue;
        if (!matcher) {
            matcher = pattern.matcher(text);
            matcher->useTransparentBounds(true);
        }
        int32_t begin = i;
        while (begin > copied && is_pattern_space(text[begin - 1])) --begin;
        int32_t end = std::min(length, i + kLongestSign);
        while (end < length && is_pattern_space(text[end])) ++end;
        UErrorCode status = U_ZERO_ERROR;
        matcher->region(begin, end, status);
        if (U_FAILURE(status) || !matcher->lookingAt(status) || U_FAILURE(status)) continue;
        out.append(text, copied, begin - copied).append(u'@');
        copied = matcher->end(status);
        i = copied - 1;
    }
    if (copied == 0) return std::nullopt;
    return out.append(text, copied, length - copied);
}

bool is_rejected(const std::string& address) {
    if (address.size() > kMaxAddressLength) return true;
    for (const char* ending : kRejectedEmailEndings) {
        if (address.ends_with(ending)) return true;
    }
    const std::string domain = address.substr(address.rfind('@') + 1);
    for (const char* rejected : kRejectedEmailDomains) {
        const std::string_view name(rejected);
        if (domain == name || (domain.size() > name.size() && domain.ends_with(name) &&
                               domain[domain.size() - name.size() - 1] == '.')) {
            return true;
        }
    }
    return false;
}

std::string_view trim_dots(std::string_view text) {
    while (!text.empty() && text.front() == '.') text.remove_prefix(1);
    while (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return text;
}

// The byte written by the one or two hex digits at `at`, or -1.
int hex_byte(std::string_view text, std::size_t at) {
    const int high = hex_value(text[at]);
    if (high < 0 || at + 1 == text.size()) return high;
    const int low = hex_value(text[at + 1]);
    return low < 0 ? -1 : high * 16 + low;
}

}  // namespace

namespace detail {

std::vector<std::string> emails_in(const icu::UnicodeString& nfkc_text) {
    static const UnicodeRegex spelled_at(kSpelledAtPattern, UREGEX_CASE_INSENSITIVE);
    static const UnicodeRegex address(kAddressPattern);

    const std::optional<icu::UnicodeString> replaced = replace_spelled_at(nfkc_text, spelled_at);
    const icu::UnicodeString* source = replaced ? &*replaced : &nfkc_text;

    detail::OrderedSet found;
    std::unique_ptr<icu::RegexMatcher> matcher;
    const int32_t length = source->length();
    int32_t done = 0;  // matches never overlap
    // Each address holds an at sign; the pattern runs only over the letters around one.
    for (int32_t at = source->indexOf(u'@'); at >= 0; at = source->indexOf(u'@', at + 1)) {
        if (at < done) continue;
        int32_t begin = at;
        while (begin > done && is_local_char((*source)[begin - 1])) --begin;
        int32_t end = at + 1;
        while (end < length && is_domain_char((*source)[end])) ++end;
        if (begin == at || end == at + 1) continue;
        if (!matcher) {
            matcher = address.matcher(*source);
            matcher->useTransparentBounds(true);
        }
        UErrorCode status = U_ZERO_ERROR;
        matcher->region(begin, end, status);
        if (U_FAILURE(status) || !matcher->find()) continue;
        done = matcher->end(status);
        std::string candidate = to_utf8(matcher->group(status));
        for (char& c : candidate)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string trimmed(trim_dots(candidate));
        if (!trimmed.empty() && !is_rejected(trimmed)) found.add(trimmed);
    }
    return found.take();
}

}  // namespace detail

std::vector<std::string> extract_emails(std::string_view text) {
    return detail::emails_in(detail::nfkc(to_unicode(text)));
}

std::string decode_cf_email(std::string_view encoded) {
    if (encoded.empty()) return {};
    const int key = hex_byte(encoded, 0);
    if (key < 0) return {};
    icu::UnicodeString decoded;
    for (std::size_t at = 2; at < encoded.size(); at += 2) {
        const int byte = hex_byte(encoded, at);
        if (byte < 0) return {};
        decoded.append(static_cast<UChar32>(byte ^ key));
    }
    return to_utf8(decoded);
}

std::vector<std::string> extract_emails_from_soup(const HtmlDocument& page) {
    detail::OrderedSet found;
    page.for_each("a", [&](HtmlElement link) {
        const auto href = attribute(link, "href");
        if (!href || !href->starts_with("mailto:")) return;
        std::string_view address = std::string_view(*href).substr(7);
        address = address.substr(0, address.find('?'));
        found.add_all(extract_emails(trim_space(percent_decode(address))));
    });
    page.for_each("", [&](HtmlElement element) {
        if (const auto encoded = attribute(element, "data-cfemail")) {
            found.add_all(extract_emails(decode_cf_email(*encoded)));
        }
    });
    page.for_each("a", [&](HtmlElement link) {
        const auto href = attribute(link, "href");
        if (!href || href->find(kCloudflarePath) == std::string::npos) return;
        found.add_all(extract_emails(decode_cf_email(href->substr(href->find('#') + 1))));
    });
    return found.take();
}

}  // namespace leadgen
