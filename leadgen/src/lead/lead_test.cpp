/*
 * Checks the derived values of a lead: its key, its address forms and its row. lead_at fills just
 * the name and the address parts, so the other fields keep their defaults and each test sets what
 * it needs. Row cells are read by position, so adding or moving a column in to_row means updating
 * the indexes and the header list here.
 */
#include "leadgen/lead/lead.hpp"

#include <gtest/gtest.h>

namespace leadgen {
namespace {

Lead lead_at(std::string name, std::string prefecture, std::string city, std::string street) {
    Lead lead;
    lead.name = std::move(name);
    lead.prefecture = std::move(prefecture);
    lead.city = std::move(city);
    lead.street = std::move(street);
    return lead;
}

TEST(LeadTest, KeyPrefersCorporateNumberThenPlaceThenNameAndAddress) {
    struct Case {
        std::string corporate_number;
        std::string place_id;
        std::string prefecture;
        std::string expected;
    } cases[] = {
        {"1234567890123", "ChIJ-abc", "兵庫県", "1234567890123"},
        {"", "ChIJ-abc", "兵庫県", "place:ChIJ-abc"},
        {"", "", "兵庫県", "name:山田工業株式会社|兵庫県神戸市中央区港島1-2"},
        {"", "", "", "name:山田工業株式会社|神戸市中央区港島1-2"},
    };
    // Name and address are filled in for each case, so a key without them shows that an earlier
    // identifier took precedence. The last case drops the prefecture, and the address simply
    // starts at the city.
    for (const auto& c : cases) {
        Lead lead = lead_at("山田工業株式会社", c.prefecture, "神戸市中央区", "港島1-2");
        lead.corporate_number = c.corporate_number;
        lead.place_id = c.place_id;
        EXPECT_EQ(lead.lead_key(), c.expected) << c.corporate_number << "/" << c.place_id;
    }
}

TEST(LeadTest, SameNameElsewhereIsAnotherLead) {
    const Lead kobe = lead_at("山田商店", "兵庫県", "神戸市", "1-1");
    const Lead osaka = lead_at("山田商店", "大阪府", "大阪市", "1-1");
    const Lead nowhere = lead_at("山田商店", "", "", "");
    EXPECT_NE(kobe.lead_key(), osaka.lead_key());
    // Without an address the key still ends in the bar.
    EXPECT_EQ(nowhere.lead_key(), "name:山田商店|");
}

TEST(LeadTest, AddressAndAreaHint) {
    // The second case keeps the whole address in street, and nothing splits it: address is
    // complete but area_hint is empty.
    struct Case {
        Lead lead;
        std::string address;
        std::string area_hint;
    } cases[] = {
        {lead_at("A", "兵庫県", "神戸市中央区", "港島1-2"), "兵庫県神戸市中央区港島1-2",
         "兵庫県神戸市中央区"},
        {lead_at("B", "", "", "東京都港区芝公園4-2-8"), "東京都港区芝公園4-2-8", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.lead.address(), c.address) << c.lead.name;
        EXPECT_EQ(c.lead.area_hint(), c.area_hint) << c.lead.name;
    }
}

TEST(LeadTest, RowOfFreshLeadHas32ColumnsInOrder) {
    const LeadRow row = Lead{}.to_row();
    const char* headers[] = {
        "取得元",         "検索条件",         "法人番号",           "企業名",
        "業種",           "処理区分",         "イベント",           "変更年月日",
        "更新年月日",     "法人種別",         "郵便番号",           "新所在地",
        "公式URL",        "検索スコア",       "サイトタイトル",     "電話番号",
        "FAX番号",        "メールアドレス",   "問い合わせフォーム", "営業お断り表記",
        "エンリッチ状態", "事業概要(AI分析)", "想定課題(AI分析)",   "分析の確度",
        "架電メモ",       "メール件名",       "メール本文",         "フォーム件名",
        "フォーム本文",   "生成状態",         "API料金目安(円)",    "エラー",
    };
    // The size is asserted first because the loop indexes headers by row position.
    ASSERT_EQ(row.size(), 32u);
    for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(row[i].first, headers[i]) << i + 1;
    EXPECT_EQ(row[0].second, "国税庁API");
    // With no process code, neither the code nor the colon is written.
    EXPECT_EQ(row[5].second, "");
    EXPECT_EQ(row[13].second, "0");
    EXPECT_EQ(row[20].second, "pending");
    EXPECT_EQ(row[29].second, "pending");
    EXPECT_EQ(row[30].second, "0");
}

TEST(LeadTest, RowJoinsListsAndReadsAnalysis) {
    Lead lead = lead_at("山田工業株式会社", "兵庫県", "神戸市", "1-1");
    lead.process_code = "12";
    lead.process_label = "国内所在地の変更";
    lead.phone_numbers = {"078-111-2222", "078-111-3333"};
    lead.add_error("search: timeout");
    lead.add_error("AI: 429");
    lead.api_cost_jpy = 12.3456;
    lead.analysis = {{"business_summary", "金属加工"},
                     {"pain_points", {"人手不足", "納期"}},
                     {"confidence", "高"}};
    const LeadRow row = lead.to_row();
    EXPECT_EQ(row[5].second, "12:国内所在地の変更");
    EXPECT_EQ(row[15].second, "078-111-2222 / 078-111-3333");
    EXPECT_EQ(row[21].second, "金属加工");
    EXPECT_EQ(row[22].second, "人手不足 / 納期");
    EXPECT_EQ(row[23].second, "高");
    // 12.3456 is formatted with two decimals, giving 12.35.
    EXPECT_EQ(row[30].second, "12.35");
    EXPECT_EQ(row[31].second, "search: timeout | AI: 429");

    // Index 22 covers a key whose value is null and index 21 a key that is absent; both give an
    // empty cell.
    lead.analysis = {{"pain_points", nullptr}};
    EXPECT_EQ(lead.to_row()[22].second, "");
    EXPECT_EQ(lead.to_row()[21].second, "");
}

}  // namespace
}  // namespace leadgen
