/*
 * Reads the character set name out of a Content-Type value and converts bytes in a named set to
 * UTF-8 through ICU. decode_to_utf8 is lenient: an unknown name falls back to UTF-8 and bad
 * sequences are replaced. decode_exactly reports an unknown name or invalid bytes to its caller
 * instead. Each call opens its own converter, so calls share no conversion state.
 */
#include "leadgen/net/charset.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

#include <memory>

#include "leadgen/net/headers.hpp"
#include "leadgen/text/trim.hpp"

namespace leadgen {
namespace {

using ConverterPtr = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

// Every undecodable sequence becomes U+FFFD; ICU's own choice differs between character sets
// (some give U+001A, a control character).
void replace_with_fffd(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* error) {
    // Reasons above UCNV_IRREGULAR announce a reset, close or clone of the converter, not bad
    // input, so nothing may be written for them.
    if (reason > UCNV_IRREGULAR) return;
    // The pending error has to be cleared below, or ICU would stop the conversion at this
    // sequence.
    static const UChar kReplacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

ConverterPtr open_converter(std::string_view charset) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(charset.empty() ? "UTF-8" : charset);
    ConverterPtr converter(ucnv_open(name.c_str(), &status), ucnv_close);
    if (U_FAILURE(status) || !converter) {
        // ICU functions return at once when handed a failed status, so the second open needs a
        // fresh one.
        status = U_ZERO_ERROR;
        converter.reset(ucnv_open("UTF-8", &status));
    }
    if (converter) {
        ucnv_setToUCallBack(converter.get(), replace_with_fffd, nullptr, nullptr, nullptr, &status);
    }
    return converter;
}

}  // namespace

std::optional<std::string> charset_of_content_type(std::string_view content_type) {
    std::size_t start = content_type.find(';');
    while (start != std::string_view::npos) {
        // For the last parameter end is npos; substr then cuts the oversized count at the end of
        // the text, and start = end finishes the loop.
        const std::size_t end = content_type.find(';', start + 1);
        const std::string_view param =
            trim_ascii(content_type.substr(start + 1, end - start - 1), kBlanks);
        const std::size_t eq = param.find('=');
        if (eq != std::string_view::npos &&
            iequals(trim_ascii(param.substr(0, eq), kBlanks), "charset")) {
            std::string_view value = trim_ascii(param.substr(eq + 1), kBlanks);
            // The size check keeps a single quote character from serving as both the opening and
            // the closing quote.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            // An empty charset ends the search, so a later charset parameter is not looked at.
            if (value.empty()) return std::nullopt;
            return std::string(value);
        }
        start = end;
    }
    return std::nullopt;
}

std::string decode_to_utf8(std::string_view bytes, std::string_view charset) {
    ConverterPtr converter = open_converter(charset);
    if (!converter) return std::string(bytes);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(),
                                  status);
    std::string out;
    // A failed conversion gives an empty string, whereas a converter that could not be opened
    // gives the input bytes unchanged.
    if (U_FAILURE(status)) return out;
    text.toUTF8String(out);
    return out;
}

}  // namespace leadgen

namespace leadgen {

StrictDecode decode_exactly(std::string_view bytes, std::string_view charset) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(charset);
    ConverterPtr converter(ucnv_open(name.c_str(), &status), ucnv_close);
    if (U_FAILURE(status) || !converter) return {StrictDecode::kUnknownCharset, {}};
    // ICU substitutes bad sequences by default; the stop callback turns the first one into a
    // failed status, which becomes kInvalid below.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status)) return {StrictDecode::kUnknownCharset, {}};
    const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(),
                                  status);
    if (U_FAILURE(status)) return {StrictDecode::kInvalid, {}};
    StrictDecode out{StrictDecode::kDecoded, {}};
    text.toUTF8String(out.text);
    return out;
}

}  // namespace leadgen
