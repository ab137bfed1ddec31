#pragma once
// The name a download is saved under: the page's file name made safe for any file system, and the
// numbered variants tried when that name is taken.
#include <string>
#include <string_view>

namespace shell {

// Replaces each of \ / : * ? " < > | and every control character (U+0000–U+001F, U+007F–U+009F)
// by "_", then trims white space and then full stops at both ends; "download.csv" when nothing is
// left. Bytes that are not UTF-8 become U+FFFD first, so the result is always valid UTF-8 and never
// names a path outside the folder ("." and ".." cannot survive the trimming).
std::string clean_file_name(std::string_view name);

// The candidate for try `n` of a cleaned name: the name itself for 0, else
// stem + " (" + n + ")" + extension, the extension starting at the last "." unless that is the
// first character ("report.tar.gz" → "report.tar (1).gz", "data" → "data (1)").
std::string numbered_file_name(std::string_view cleaned, unsigned long long n);

}  // namespace shell
