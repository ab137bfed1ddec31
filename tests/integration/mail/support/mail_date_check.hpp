#pragma once
// Test support: whether a Date header is what the server writes — RFC 5322 form with a numeric
// offset ("Fri, 18 Dec 2026 14:05:09 +0900") naming a moment within five minutes of now, so a
// wrong offset or a wrong clock shows.
#include <gtest/gtest.h>

#include <string>

namespace itest {

::testing::AssertionResult is_rfc5322_local_date(const std::string& value);

}  // namespace itest
