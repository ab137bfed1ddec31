#include "app/jobs/job_params.hpp"

#include <gtest/gtest.h>

#include "app/jobs/job_requests.hpp"

namespace kovanta {
namespace {

using nlohmann::json;

// Rows written by earlier versions, or by hand: missing fields and fields of another type read as
// their defaults, never as an error.
TEST(JobParams, LooseRowsReadAsDefaults) {
    const auto places = read_job_params(
        kSourcePlaces,
        {{"keywords", {"商社", 3}}, {"pages", 2.7}, {"ai", "yes"}, {"profileId", 5}});
    EXPECT_EQ(places, (JobParams{PlacesParams{{"商社"}, {}, 2, true}, false, "", ""}));

    const auto registry = read_job_params(kSourceNta, json::object());
    EXPECT_EQ(registry, (JobParams{RegistryParams{"", {}, 7, "28", std::nullopt}, false, "", ""}));
    EXPECT_EQ(std::get<RegistryParams>(
                  read_job_params(kSourceNta, {{"processCodes", json::array()}}).source)
                  .process_codes,
              std::vector<std::string>{});

    const auto generation =
        read_job_params(kSourceGenerate, {{"companyIds", {"a", 1, "b"}}, {"userId", "u1"}});
    EXPECT_EQ(std::get<GenerationParams>(generation.source).company_ids,
              (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(generation.user_id, "u1");

    EXPECT_TRUE(std::holds_alternative<std::monostate>(read_job_params("手入力", {}).source));
}

// An uploaded list keeps every column with the job, also those collection does not read, and a
// column the file lacked does not appear.
TEST(JobParams, CsvRowsKeepTheirColumns) {
    const json stored = {
        {"filename", "list.csv"},
        {"rows",
         json::array({{{"name", "神戸商事"}, {"memo", "展示会"}, {"社員数", "12"}}, "not a row"})},
        {"ai", true},
        {"profileId", "p1"},
        {"userId", "u1"}};
    const auto params = read_job_params(kSourceCsv, stored);
    const auto& csv = std::get<CsvParams>(params.source);
    ASSERT_EQ(csv.rows.size(), 1u);
    EXPECT_EQ(csv.rows[0].name, "神戸商事");
    EXPECT_EQ(csv.rows[0].phone, "");
    json expected = stored;
    expected["rows"] = json::array({stored["rows"][0]});
    EXPECT_EQ(job_params_json(params), expected);
}

}  // namespace
}  // namespace kovanta
