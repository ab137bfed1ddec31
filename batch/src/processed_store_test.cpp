/*
 * Runs the store against real files in temporary folders: what it accepts on opening, the exact
 * bytes it saves, and what it does with a corrupt file or a folder it cannot write to. Results are
 * mostly checked by reading the file again, either directly or through a second store. Error lines
 * are observed by a `LogCapture` on the "state" logger, which has to exist before the call that
 * logs.
 */
#include "processed_store.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "leadgen/log/logger.hpp"
#include "testing/files.hpp"
#include "testing/log_capture.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta::batch {
namespace {

using kovanta::testing::LogCapture;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;

bool logged_containing(const LogCapture& capture, const std::string& part) {
    for (const auto& message : capture.messages()) {
        if (message.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(ProcessedStoreTest, OpensWhatTheFileHolds) {
    // The last two rows differ from the first: a file that is cut short or has no bytes is an
    // error, while a missing file is an ordinary start.
    struct Case {
        const char* content;  // nullptr: no file
        std::size_t size;
        bool error_logged;
    } cases[] = {
        {nullptr, 0, false},
        {R"({"123": "2026-01-05T09:30:12", "place:9": 5})", 2, false},
        {R"(["123", "place:9"])", 0, false},  // not an object: empty, but no complaint
        {"{\"123\": ", 0, true},
        {"", 0, true},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const auto file = dir / "state/processed_ids.json";
        if (c.content) dir.write("state/processed_ids.json", c.content);
        // Created before the store because the constructor already loads the file and logs.
        LogCapture capture(leadgen::get_logger("state"));
        ProcessedStore store(file);
        // A `std::string` must not be built from a null pointer, so the case without a file gets a
        // label of its own.
        const std::string name = c.content ? c.content : "(no file)";
        EXPECT_EQ(store.size(), c.size) << name;
        EXPECT_EQ(logged_containing(capture, "状態ファイルの読み込みに失敗（空として扱います）: " +
                                                 file.string()),
                  c.error_logged)
            << name;
    }
}

TEST(ProcessedStoreTest, SavesAnIndentedObjectAndReadsItBack) {
    TempFolder dir;
    const auto file = dir / "state/processed_ids.json";
    // An array loads as an empty set, so the saved file must hold just the two keys marked below
    // and nothing of this text.
    dir.write("state/processed_ids.json", R"(["old list"])");
    {
        ProcessedStore store(file);
        store.mark("name:大和精機|兵庫県神戸市", "2026-01-05T09:30:12");
        store.mark("1234567890123", "2026-01-05T09:31:00");
        ASSERT_TRUE(store.save());
    }
    // Compares whole bytes: one space of indent, Japanese text unescaped, no final newline. The
    // numeric key stays second although it would sort first, which shows that marking order is
    // kept.
    EXPECT_EQ(read_file(file),
              "{\n \"name:大和精機|兵庫県神戸市\": \"2026-01-05T09:30:12\",\n"
              " \"1234567890123\": \"2026-01-05T09:31:00\"\n}");
    // The temporary file was renamed over the target, so none is left.
    EXPECT_FALSE(std::filesystem::exists(dir / "state/processed_ids.tmp"));

    ProcessedStore again(file);
    EXPECT_TRUE(again.contains("1234567890123"));
    EXPECT_TRUE(again.contains("name:大和精機|兵庫県神戸市"));
    EXPECT_FALSE(again.contains("old list"));
}

TEST(ProcessedStoreTest, MarkingStampsTheCurrentTimeAndKeepsNumbersAsText) {
    TempFolder dir;
    // The number is turned into text on loading, so it comes back from `save` as the string "5".
    const auto file = dir.write("p.json", R"({"a": 5})");
    ProcessedStore store(file);
    store.mark("b");
    ASSERT_TRUE(store.save());
    const auto saved = nlohmann::json::parse(read_file(file));
    EXPECT_EQ(saved["a"], "5");
    ASSERT_TRUE(saved["b"].is_string());
    // Ten characters of date, the "T" and eight of time make 19.
    EXPECT_EQ(saved["b"].get<std::string>().size(), 19u);  // YYYY-MM-DDTHH:MM:SS
}

TEST(ProcessedStoreTest, KeepsACorruptFileAsideBeforeReplacingIt) {
    TempFolder dir;
    const auto file = dir.write("processed_ids.json", "{\"half\": ");
    ProcessedStore store(file);
    store.mark("new");
    ASSERT_TRUE(store.save());

    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const auto name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (name.rfind("processed_ids.json.unreadable-", 0) == 0) kept.push_back(name);
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(dir / kept[0]), "{\"half\": ");
    // A fresh store proves that the replacement is valid JSON, not only that the old bytes were
    // kept.
    EXPECT_TRUE(ProcessedStore(file).contains("new"));
}

TEST(ProcessedStoreTest, AFailedSaveIsLoggedAndReported) {
    TempFolder dir;
    // A regular file stands where the parent folder would be, so `save` can create neither the
    // folder nor its temporary file.
    dir.write("blocker", "a file where a folder should be");
    ProcessedStore store(dir / "blocker/processed_ids.json");
    store.mark("k");
    LogCapture capture(leadgen::get_logger("state"));
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(logged_containing(capture, "状態ファイルの保存に失敗: "));
}

}  // namespace
}  // namespace kovanta::batch
