#pragma once
// The page the browser shows at the end of a sign-in: a minimal HTML5 document in Japanese whose
// title and heading are `title` and whose one paragraph is `text`. Both are HTML-escaped here, so
// callers pass plain text, including what a provider sent.
#include <string>
#include <string_view>

namespace kovanta {

std::string sign_in_result_page(std::string_view title, std::string_view text);

// `text` with & < > " ' written as character references.
std::string html_escape(std::string_view text);

}  // namespace kovanta
