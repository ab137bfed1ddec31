#pragma once
// Whether a reply asks the sender to stop mailing: 「配信停止」「停止」「不要」「送らないで」
// "unsubscribe" and the other ways people put it, in full-width or spaced-out letters too. Read
// sentence by sentence, as a person would: a question about the product, a conditional (「不要な
// 場合は」), 「ご返信は不要です」 or 「不要不急」 is not a request to stop. Pure; thread-safe.
#include <string_view>

namespace kovanta::replies {

// `own_text`: the reply's own words (own_text() of its body).
bool asks_to_stop(std::string_view own_text);

}  // namespace kovanta::replies
