/*
 * Turns the bytes of a page into UTF-8 text. decode_page starts from the charset in the header
 * and, when that is missing, unknown or ISO-8859-1, asks detect_charset. That function tries the
 * byte order mark, then the meta tags, then whether the bytes are valid UTF-8, and last ICU's
 * detector. Labels from the header, the meta tags and the detector pass through known_charset, so
 * later steps see ICU's own converter names.
 */
#include "leadgen/scrape/page_charset.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <cctype>
#include <cstdint>
#include <memory>

#include "leadgen/net/charset.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

// Only this many leading bytes are searched for meta tags; a declaration that starts later has no
// effect.
constexpr std::size_t kMetaScanBytes = 4096;

// ICU's name for a charset label, or nothing when ICU does not know it.
std::optional<std::string> known_charset(std::string_view label) {
    if (label.empty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(label);
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name.c_str(), &status),
                                                                 ucnv_close);
    if (U_FAILURE(status) || !converter) return std::nullopt;
    // The name belongs to the converter, so it is copied into a string before the converter is
    // closed on return.
    const char* canonical = ucnv_getName(converter.get(), &status);
    return U_FAILURE(status) || canonical == nullptr ? std::nullopt
                                                     : std::optional<std::string>(canonical);
}

std::optional<std::string> charset_of_bom(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF")) return "UTF-8";
    if (body.starts_with("\xFE\xFF")) return "UTF-16BE";
    if (body.starts_with("\xFF\xFE")) return "UTF-16LE";
    return std::nullopt;
}

// Only `text` is lower-cased, so `needle` has to be given in lower case.
std::size_t find_ascii_nocase(std::string_view text, std::string_view needle, std::size_t from) {
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t n = 0;
        while (n < needle.size() &&
               std::tolower(static_cast<unsigned char>(text[i + n])) == needle[n]) {
            ++n;
        }
        if (n == needle.size()) return i;
    }
    return std::string_view::npos;
}

// "charset = value" inside one meta tag, for both <meta charset="x"> and
// <meta http-equiv="Content-Type" content="text/html; charset=x">.
std::optional<std::string> charset_in_meta(std::string_view tag) {
    const std::size_t at = find_ascii_nocase(tag, "charset", 0);
    if (at == std::string_view::npos) return std::nullopt;
    // 7 is the length of "charset". In "charset = x-sjis" followed by a quote, the blanks and the
    // equals sign are passed over and the label ends at the quote, giving x-sjis.
    std::size_t i = at + 7;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i == tag.size() || tag[i] != '=') return std::nullopt;
    ++i;
    while (i < tag.size() &&
           (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '"' || tag[i] == '\'')) {
        ++i;
    }
    std::size_t end = i;
    while (end < tag.size() &&
           (std::isalnum(static_cast<unsigned char>(tag[end])) || tag[end] == '-' ||
            tag[end] == '_' || tag[end] == '.' || tag[end] == ':')) {
        ++end;
    }
    if (end == i) return std::nullopt;
    return std::string(tag.substr(i, end - i));
}

std::optional<std::string> charset_of_meta(std::string_view body) {
    const std::string_view head = body.substr(0, kMetaScanBytes);
    for (std::size_t at = find_ascii_nocase(head, "<meta", 0); at != std::string_view::npos;
         at = find_ascii_nocase(head, "<meta", at + 5)) {
        const std::size_t close = head.find('>', at);
        // Without a closing bracket the tag runs to the end of the scanned part.
        const std::string_view tag =
            head.substr(at, close == std::string_view::npos ? close : close - at);
        if (auto label = charset_in_meta(tag)) {
            // An unknown label does not end the search; a later meta tag may still name a usable
            // charset.
            if (auto known = known_charset(*label)) return known;
        }
    }
    return std::nullopt;
}

std::optional<std::string> charset_of_detector(std::string_view body) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                        ucsdet_close);
    if (U_FAILURE(status)) return std::nullopt;
    ucsdet_enableInputFilter(detector.get(), true);  // judge the text, not the markup
    ucsdet_setText(detector.get(), body.data(), static_cast<int32_t>(body.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || match == nullptr) return std::nullopt;
    const char* name = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || name == nullptr) return std::nullopt;
    return known_charset(name);
}

}  // namespace

std::string detect_charset(std::string_view body) {
    if (auto charset = charset_of_bom(body)) return *charset;
    if (auto charset = charset_of_meta(body)) return *charset;
    // Valid UTF-8, plain ASCII included, is settled here and not left to the detector's guess. The
    // size test is needed because the detector takes the length as an int32_t.
    if (body.size() > static_cast<std::size_t>(INT32_MAX) || is_valid_utf8(body)) return "UTF-8";
    if (auto charset = charset_of_detector(body)) return *charset;
    return "UTF-8";
}

std::string decode_page(std::string_view body, const std::optional<std::string>& header_charset) {
    std::optional<std::string> charset;
    if (header_charset) charset = known_charset(*header_charset);
    // A header that says ISO-8859-1 is treated like no header at all, so the page's own bytes
    // decide. Any other charset ICU knows wins over what the bytes suggest.
    if (!charset || *charset == "ISO-8859-1") charset = detect_charset(body);
    std::string text = decode_to_utf8(body, *charset);
    // A byte order mark is not text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

}  // namespace leadgen
