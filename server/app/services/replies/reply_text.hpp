#pragma once
// What the person who replied wrote themselves: the text of a reply without the mail it answers.
// Pure functions; safe from any thread.
#include <string>
#include <string_view>
#include <vector>

namespace kovanta::replies {

// `body` up to the first line that introduces the quoted original (「-----Original Message-----」,
// 「On … wrote:」, 「… のメッセージ:」, a From:/差出人: block with its Sent:/件名: lines, a
// "__________" rule, the "-- " signature mark), without lines quoted with ">" and without lines
// that equal one of `known_lines` (the mail that was sent and its footer, pasted back without
// quote marks). Lines keep their order, joined by "\n".
std::string own_text(std::string_view body, const std::vector<std::string>& known_lines = {});

// The text of an HTML body: block elements end lines, <br> breaks them, and quoted originals
// (blockquote, Gmail's "gmail_quote" block) and invisible elements are left out. Broken markup
// still gives its text; empty input gives "".
std::string html_to_text(std::string_view html);

}  // namespace kovanta::replies
