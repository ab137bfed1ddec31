#pragma once
#include <string>
#include <string_view>

namespace kovanta {

// The lower-case domain of a mail address ("a@Example.JP" → "example.jp") or of an absolute web
// address without port, user part and a leading "www." ("https://www.x.co.jp:8443/" → "x.co.jp").
// A host written without "//" before it gives an empty text.
std::string domain_of(std::string_view text);

// Unicode lower case (mail addresses and domains are compared in lower case).
std::string lower(std::string_view text);

}  // namespace kovanta
