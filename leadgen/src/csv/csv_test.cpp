/*
 * Checks the CSV reader against shared vector files and against the writer. Expected records come
 * from JSON, so a new case in those files needs no code here. The other two tests hold their data
 * inline: one writes rows and reads them back, the other pins the wording of the error for an open
 * quote.
 */
#include "leadgen/csv/csv.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "testing/files.hpp"

namespace leadgen {
namespace {

using kovanta::testing::read_file;

const std::filesystem::path kCsvVectors = std::filesystem::path(KOVANTA_CONFORMANCE_DIR) / "csv";

TEST(CsvTest, Rfc4180Examples) {
    const auto vectors = nlohmann::json::parse(read_file(kCsvVectors / "rfc4180_examples.json"));
    for (const auto& c : vectors["cases"]) {
        EXPECT_EQ(parse_csv(c["input"].get<std::string>()),
                  c["records"].get<std::vector<CsvRecord>>())
            << c["rule"];
    }
}

// csv-spectrum keeps a CR LF inside a quoted field, which is the reading we want too.
TEST(CsvTest, CsvSpectrum) {
    for (const auto& entry :
         std::filesystem::directory_iterator(kCsvVectors / "quoted-fields/csvs")) {
        const std::string name = entry.path().stem().string();
        const auto records = parse_csv(read_file(entry.path()));
        const auto expected =
            nlohmann::json::parse(read_file(kCsvVectors / "quoted-fields/json" / (name + ".json")));
        ASSERT_FALSE(records.empty()) << name;
        // The first record is the header, which the JSON turns into keys, so the CSV holds one
        // record more. ASSERT stops here because the loop below indexes records by the JSON row
        // count.
        ASSERT_EQ(records.size(), expected.size() + 1) << name;
        for (std::size_t r = 0; r < expected.size(); ++r) {
            for (std::size_t i = 0; i < records[0].size(); ++i) {
                EXPECT_EQ(records[r + 1][i], expected[r][records[0][i]].get<std::string>())
                    << name << " row " << r << " column " << records[0][i];
            }
        }
    }
}

TEST(CsvTest, WrittenRowsReadBack) {
    const std::vector<CsvRecord> rows = {
        {"plain", "with,comma", "with \"quote\"", "two\r\nlines", ""},
        {"", "東京都港区", "a\nb"},
    };
    std::string text;
    for (const auto& row : rows) text += csv_row(row);
    // The empty last field of the first row leaves a comma right before CR LF, and must come back
    // as a field.
    EXPECT_TRUE(
        text.starts_with("plain,\"with,comma\",\"with \"\"quote\"\"\",\"two\r\nlines\",\r\n"));
    EXPECT_EQ(parse_csv(text), rows);
}

TEST(CsvTest, UnclosedQuoteIsAnError) {
    try {
        parse_csv("a,b\r\n1,\"open\r\n2,3\r\n");
        FAIL() << "no error";
    } catch (const CsvError& e) {
        EXPECT_STREQ(e.what(), "CSVの 2 行目で始まる引用符が閉じられていません");
    }
}

}  // namespace
}  // namespace leadgen
