#pragma once
// The Date header of the mail we write: local time with its numeric offset from UTC, in the form
// RFC 5322 gives ("Fri, 18 Dec 2026 14:05:09 +0900"). English day and month names whatever the
// locale. Thread-safe.
#include <chrono>
#include <string>

namespace kovanta::mail {

std::string rfc5322_date(std::chrono::system_clock::time_point when);

}  // namespace kovanta::mail
