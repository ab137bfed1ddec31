#pragma once
// Test support for kovanta-batch: a configuration in a fresh folder, the outside services and
// company sites in one kovanta-fakes child shared by the tests, and readers for what a run left.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fakes_process.hpp"
#include "support/child_process.hpp"
#include "testing/temp_folder.hpp"

namespace batch_test {

// The configuration every test starts from: map listings for "神戸市 精密加工", no pauses.
// Each entry of `replaced` (section name → indented body) replaces that section.
std::string base_config(const std::map<std::string, std::string>& replaced = {});

// Five map listings covering every ending of a lead; see batch_fixture.cpp.
nlohmann::json five_listings(const fakes::FakesProcess& fakes);

class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override;

    fakes::FakesProcess& fakes();
    // Writes config.yaml into the run folder.
    std::filesystem::path write_config(const std::string& text);
    // Environment of a run: the services pointed at the fakes, the Serper and Gemini keys set,
    // the registry id and CONFIG_PATH unset, the test switch KOVANTA_ALLOW_INTERNAL_SITES on.
    // Tests change `env` before running.
    std::map<std::string, std::optional<std::string>> env;
    // kovanta-batch --config <run folder>/config.yaml --env <none> `args`, to its end.
    itest::RunResult run(const std::vector<std::string>& args = {});
    itest::ChildOptions child_options(const std::vector<std::string>& args) const;

    // The CSV files of the output folder, oldest name first, and one of them as rows.
    std::vector<std::filesystem::path> csv_files(const std::string& folder = "out") const;
    static std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& file);
    // A column of every data row, by header.
    static std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows,
                                           const std::string& header);
    nlohmann::json processed() const;

    kovanta::testing::TempFolder dir;
};

// Whether `part` occurs in `text` (a log, an output file).
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace batch_test
