/*
 * Runs the request builders against test databases holding different sets of service keys, and
 * compares the condition text, the stored JSON and the refusal message. The cases go through
 * build, which also checks that accepted parameters survive being written to JSON and read back.
 * One test covers normalisation, one the prefecture codes, and one the refusals, including which
 * reason wins when several apply.
 */
#include "app/jobs/job_requests.hpp"

#include <gtest/gtest.h>

#include "app/testing/jobs_database.hpp"

namespace kovanta {
namespace {

using nlohmann::json;

// Holds either a condition with its params or an error, never both sides; an empty error means the
// request was accepted.
struct Outcome {
    std::string condition;
    json params;  // as the job row stores them
    std::string error;
};

// Opens a read-only unit of work for each call, so cases leave nothing behind for each other. The
// source must have a builder, because the pointer is dereferenced unchecked. Only JobRequestError
// is turned into an outcome; another exception would fail the test.
Outcome build(testing::JobsDatabase& database, const std::string& source, const json& raw) {
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kRead);
    try {
        auto [condition, params] = (*builder_for(source))(uow, database.tenant_id(), raw);
        // What the pipelines read back from the row is what the check accepted.
        EXPECT_EQ(read_job_params(source, job_params_json(params)), params) << raw;
        return {condition, job_params_json(params), ""};
    } catch (const JobRequestError& e) {
        return {"", json(), e.what()};
    }
}

TEST(JobRequests, BuildersNormaliseAndDescribe) {
    testing::JobsDatabase database;
    // Each expected object is complete, so an extra stored field fails the case as surely as a
    // missing one. None lists userId: builders leave it empty, and an empty one is not written.
    // The inputs sit on either side of the limits, such as pages 9 and 0 or days 500, and the news
    // case uses blank items, ideographic spaces and an unknown period.
    const struct {
        const char* source;
        json raw;
        const char* condition;
        json params;
    } cases[] = {
        {kSourcePlaces,
         {{"keywords", {"税理士", "社労士"}},
          {"areas", {"神戸市", "明石市", "姫路市"}},
          {"pages", 2}},
         "税理士・社労士 × 3地域 × 2ページ",
         {{"keywords", {"税理士", "社労士"}},
          {"areas", {"神戸市", "明石市", "姫路市"}},
          {"pages", 2},
          {"excludeBranches", true},
          {"ai", true},
          {"profileId", ""}}},
        {kSourcePlaces,
         {{"keywords", {"a"}}, {"areas", {"b"}}, {"pages", 9}, {"ai", false}},
         "a × 1地域 × 5ページ",
         {{"keywords", {"a"}},
          {"areas", {"b"}},
          {"pages", 5},
          {"excludeBranches", true},
          {"ai", false},
          {"profileId", ""}}},
        {kSourcePlaces,
         {{"keywords", {"a"}}, {"areas", {"b"}}, {"pages", 0}, {"excludeBranches", false}},
         "a × 1地域 × 1ページ",
         {{"keywords", {"a"}},
          {"areas", {"b"}},
          {"pages", 1},
          {"excludeBranches", false},
          {"ai", true},
          {"profileId", ""}}},
        {kSourceNta,
         json::object(),
         "兵庫県 / 新規設立・本店移転 / 過去7日",
         {{"prefecture", "兵庫県"},
          {"triggers", {"新規設立", "本店移転"}},
          {"days", 7},
          {"ai", true},
          {"profileId", ""},
          {"areaCode", "28"},
          {"processCodes", {"01", "12"}}}},
        {kSourceNta,
         {{"prefecture", "大阪府"}, {"triggers", {"商号変更", "合併"}}, {"days", 500}},
         "大阪府 / 商号変更・合併 / 過去365日",
         {{"prefecture", "大阪府"},
          {"triggers", {"商号変更", "合併"}},
          {"days", 365},
          {"ai", true},
          {"profileId", ""},
          {"areaCode", "27"},
          {"processCodes", {"11"}}}},
        {kSourceNews,
         {{"areas", {" 神戸市 ", ""}}, {"events", {"本社移転", "　新工場　"}}, {"period", "year"}},
         "ニュース / 神戸市 / 本社移転・新工場 / 過去1週間",
         {{"areas", {"神戸市"}},
          {"events", {"本社移転", "新工場"}},
          {"period", "week"},
          {"ai", true},
          {"profileId", ""}}},
    };
    for (const auto& c : cases) {
        const auto got = build(database, c.source, c.raw);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the
        // condition text tells which case it was.
        EXPECT_EQ(got.error, "") << c.condition;
        EXPECT_EQ(got.condition, c.condition);
        EXPECT_EQ(got.params, c.params) << c.condition;
    }
}

TEST(JobRequests, EveryPrefectureHasItsRegistryCode) {
    testing::JobsDatabase database;
    // The map ignores a name added twice, so the count catches a duplicate in the list as well as
    // a missing prefecture.
    EXPECT_EQ(pref_codes().size(), 47u);
    // Both ends of the list and points between are sampled, so a name out of place shows up as a
    // shifted code in a later sample.
    const struct {
        const char* prefecture;
        const char* code;
    } cases[] = {{"北海道", "01"}, {"青森県", "02"}, {"東京都", "13"},   {"神奈川県", "14"},
                 {"兵庫県", "28"}, {"福岡県", "40"}, {"鹿児島県", "46"}, {"沖縄県", "47"}};
    for (const auto& c : cases) {
        // Going through the builder checks the code that is stored with the job, not just the
        // table entry.
        const auto got = build(database, kSourceNta, {{"prefecture", c.prefecture}});
        EXPECT_EQ(got.error, "") << c.prefecture;
        EXPECT_EQ(got.params.value("areaCode", ""), c.code) << c.prefecture;
    }
}

TEST(JobRequests, RefusalsInTheirOrder) {
    testing::JobsDatabase all;
    // The vector names the keys the tenant has. The default database must hold serper, gemini and
    // nta, since accepted cases in these tests rely on them.
    testing::JobsDatabase none(std::vector<std::string>{});
    testing::JobsDatabase serper_only(std::vector<std::string>{"serper"});
    testing::JobsDatabase pending(std::vector<std::string>{});
    {
        // The block commits and closes this write unit before build opens its own unit on the same
        // database.
        db::UnitOfWork uow(pending.pool(), db::UnitOfWork::Mode::kWrite);
        pending.add_key(uow, "nta", "");  // waiting to be issued: no value yet
        uow.commit();
    }
    // Makes a news request with the given numbers of areas and events. The items are identical,
    // which works because the builder does not merge duplicates: grid(6, 6) counts as 36 searches.
    const auto grid = [](std::size_t areas, std::size_t events) {
        return json{{"areas", std::vector<std::string>(areas, "神戸市")},
                    {"events", std::vector<std::string>(events, "新工場")}};
    };
    const std::string missing = "が未登録です（設定 → 外部サービスで登録してください）";
    // Where two reasons apply, the expected message fixes their order: with no keys and no
    // keywords, the missing fields are reported, not the missing key. The serper_only pair for map
    // search differs only in ai, showing that leaving it out does not ask for the Gemini key.
    const struct {
        testing::JobsDatabase* database;
        const char* source;
        json raw;
        std::string error;
    } cases[] = {
        {&all, kSourcePlaces, {{"keywords", {"a"}}}, "業種キーワードと地域を指定してください"},
        {&none,
         kSourcePlaces,
         {{"keywords", json::array()}},
         "業種キーワードと地域を指定してください"},
        {&none,
         kSourcePlaces,
         {{"keywords", {"a"}}, {"areas", {"b"}}},
         "Serper のAPIキー" + missing},
        {&serper_only,
         kSourcePlaces,
         {{"keywords", {"a"}}, {"areas", {"b"}}, {"ai", true}},
         "Gemini のAPIキー" + missing},
        {&serper_only, kSourcePlaces, {{"keywords", {"a"}}, {"areas", {"b"}}}, ""},
        {&none, kSourceNta, {{"prefecture", "沖縄県"}}, "国税庁アプリケーションID" + missing},
        {&pending, kSourceNta, json::object(), "国税庁アプリケーションID" + missing},
        {&all, kSourceNta, {{"prefecture", "関西"}}, "未対応の都道府県です"},
        {&all, kSourceNta, {{"prefecture", "東京"}}, "未対応の都道府県です"},
        {&none,
         kSourceNews,
         {{"areas", {"　"}}, {"events", {"a"}}},
         "地域と出来事のキーワードを指定してください"},
        {&all, kSourceNews, grid(6, 6), "検索回数が多すぎます（地域 × キーワードは30通りまで）"},
        {&all, kSourceNews, grid(5, 6), ""},
        {&serper_only, kSourceNews, grid(1, 1),
         "Gemini のAPIキー（記事から企業名を取り出すのに使います）" + missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build(*c.database, c.source, c.raw).error, c.error) << c.source << " " << c.raw;
    }
    // List imports are registered from an upload, not from a JSON request, so they have no
    // builder.
    EXPECT_EQ(builder_for(kSourceCsv), nullptr);
}

}  // namespace
}  // namespace kovanta
