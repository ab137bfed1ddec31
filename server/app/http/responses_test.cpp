/*
 * Checks percent_encode on a Japanese file name and on ASCII punctuation, where the slash stays
 * but space and plus do not.
 */
#include "app/http/responses.hpp"

#include <gtest/gtest.h>

namespace kovanta {
namespace {

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(percent_encode("企業一覧_20250131_0905.csv"),
              "%E4%BC%81%E6%A5%AD%E4%B8%80%E8%A6%A7_20250131_0905.csv");
    EXPECT_EQ(percent_encode("a b/c~d-e.f+g"), "a%20b/c~d-e.f%2Bg");
}

}  // namespace
}  // namespace kovanta
