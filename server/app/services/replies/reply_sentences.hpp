#pragma once
// A reply's own words as sentences, in the form the stop reading compares: NFKC (full-width
// letters and digits folded), lower case, quote brackets dropped, blanks between Japanese
// characters dropped (「配 信 停 止」 reads as written together). A line that runs on to the next
// (a long line without an ending mark, as mail wraps its text) joins it; a short line stands
// alone, as a name or a one-word answer does. Pure; thread-safe.
#include <string>
#include <string_view>
#include <vector>

namespace kovanta::replies {

std::vector<std::string> reply_sentences(std::string_view own_text);

// Greetings, thanks, closings and name lines: what a sentence is when it asks for nothing.
bool is_courtesy(std::string_view sentence);

}  // namespace kovanta::replies
