/*
 * Runs the four Base64 functions over a table of known pairs in both directions, then over texts
 * that the strict decoders must refuse.
 */
#include "app/crypto/base64.hpp"

#include <gtest/gtest.h>

namespace kovanta {
namespace {

TEST(Base64, EncodesAndDecodesRfc4648VectorsInTheUrlSafeAlphabet) {
    // The last two rows produce "-" and "_", where the two alphabets differ. The final one passes
    // its length because a plain literal would end at the leading NUL.
    struct {
        std::string bytes;
        std::string padded;
        std::string bare;
    } cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff", "-_8=", "-_8"},
        {std::string("\0\xfe\xff", 3), "AP7_", "AP7_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlsafe_b64encode(c.bytes), c.padded) << c.padded;
        EXPECT_EQ(urlsafe_b64encode_nopad(c.bytes), c.bare) << c.padded;
        EXPECT_EQ(urlsafe_b64decode(c.padded), c.bytes) << c.padded;
        EXPECT_EQ(urlsafe_b64decode_nopad(c.bare), c.bytes) << c.padded;
    }
}

TEST(Base64, RejectsAnythingButStrictUrlSafeText) {
    const char* padded_cases[] = {"Zg",   "Zg=",  "Z===",     "====", "Zm9v\n",  " Zm9v",
                                  "Zm+v", "Zm/v", "Zg==Zg==", "Z=g=", "Zm9v%%%%"};
    for (const char* text : padded_cases) EXPECT_FALSE(urlsafe_b64decode(text)) << text;

    // "Z" and "Zm9vY" leave one character over after the groups of four, which no byte sequence
    // encodes to.
    const char* bare_cases[] = {"Zg==", "Zm8=", "Z", "Zm9vY", "Zm9v\n", "Zm+v"};
    for (const char* text : bare_cases) EXPECT_FALSE(urlsafe_b64decode_nopad(text)) << text;
}

}  // namespace
}  // namespace kovanta
