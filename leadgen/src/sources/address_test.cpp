#include "leadgen/sources/address.hpp"

#include <gtest/gtest.h>

namespace leadgen {
namespace {

TEST(SplitAddress, Cases) {
    struct Case {
        const char* address;
        AddressParts expected;
    };
    const Case cases[] = {
        {"〒123-4567 大阪府大阪市北区梅田1-2-3", {"1234567", "大阪府", "大阪市北区", "梅田1-2-3"}},
        {"北海道虻田郡ニセコ町字本通1", {"", "北海道", "虻田郡ニセコ町", "字本通1"}},
        {"東京都千代田区丸の内1-1", {"", "東京都", "千代田区", "丸の内1-1"}},
        {"名古屋市中区栄1-1", {"", "", "名古屋市中区", "栄1-1"}},
        // Full-width and ideographic forms as listings write them; text before the code drops.
        {"　日本、〒 650－0001　兵庫県神戸市中央区加納町6-5-1　",
         {"6500001", "兵庫県", "神戸市中央区", "加納町6-5-1"}},
        {"5300001 大阪府大阪市北区", {"5300001", "大阪府", "大阪市北区", ""}},
        {"〒650−0001 兵庫県神戸市", {"6500001", "兵庫県", "神戸市", ""}},
        {"神奈川県横浜市西区みなとみらい", {"", "神奈川県", "横浜市西区", "みなとみらい"}},
        {"京都府京都市左京区", {"", "京都府", "京都市左京区", ""}},
        // A blank after the prefecture stays out of the city.
        {"兵庫県 姫路市本町68", {"", "兵庫県", "姫路市", "本町68"}},
        {"兵庫県", {"", "兵庫県", "", ""}},
        {"関西", {"", "", "", "関西"}},
        {"", {"", "", "", ""}},
        // Bytes that are not UTF-8 become U+FFFD instead of breaking the split.
        {"\xff\xfe 県", {"", "", "", "\xef\xbf\xbd\xef\xbf\xbd 県"}},
    };
    for (const auto& c : cases) {
        const AddressParts got = split_address(c.address);
        EXPECT_EQ(got.post_code, c.expected.post_code) << c.address;
        EXPECT_EQ(got.prefecture, c.expected.prefecture) << c.address;
        EXPECT_EQ(got.city, c.expected.city) << c.address;
        EXPECT_EQ(got.rest, c.expected.rest) << c.address;
    }
}

}  // namespace
}  // namespace leadgen
