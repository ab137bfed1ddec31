#pragma once
// Whether a reply asks the sender to stop mailing, read as a person reads it: sentence by
// sentence, word by word (MeCab), by the dictionary form of each word and by what it is about.
// 「お送りくださらないよう」「ご無用に願います」「お控えください」 ask to stop because their object
// is our mail (ご案内, ご連絡, 営業メール, このアドレス) or because nothing else is named; 「追加の
// 資料は不要です」, 「稼働停止期間」 or 「ご返信は不要です」 do not, since their object is
// something else. An explicit request wins over product or price words in the same sentence.
//
// kUnsure is a reading a person should confirm: a bare 「不要です」 in a longer reply, a request to
// leave out something that may or may not be our mail. Without the MeCab dictionary every reply
// with a word of refusal is kUnsure. Pure; thread-safe.
#include <string_view>

namespace kovanta::replies {

// Ordered by strength: a reply reads as the strongest of its sentences.
enum class StopReading { kNotAStop = 0, kUnsure = 1, kStop = 2 };

// `own_text`: the reply's own words (own_text() of its body).
StopReading read_stop_request(std::string_view own_text);

const char* stop_reading_name(StopReading reading);  // "stop", "unsure", "other"

}  // namespace kovanta::replies
