/*
 * Builds a small HTML page by joining fixed markup with two escaped texts.
 */
#include "app/views/sign_in_result_page.hpp"

namespace kovanta {

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte suits UTF-8: the bytes of a multi-byte character are all 0x80 or above,
    // so they match no case and are copied unchanged. Inserted references are not scanned again,
    // so A&B grows from 3 to 7 bytes.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#x27;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string sign_in_result_page(std::string_view title, std::string_view text) {
    const auto safe_title = html_escape(title);
    return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           safe_title +
           "</title>\n<style>body{font-family:sans-serif;max-width:520px;margin:60px auto;"
           "padding:0 16px;line-height:1.7}</style>\n</head>\n<body>\n<h2>" +
           safe_title + "</h2>\n<p>" + html_escape(text) + "</p>\n</body>\n</html>\n";
}

}  // namespace kovanta
