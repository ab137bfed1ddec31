// The database file: backups of a live database, older databases widened at start, and a kill at
// any moment leaving a database that opens clean.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/server_process.hpp"
#include "testing/temp_folder.hpp"

namespace itest {
namespace {

using kovanta::testing::TempFolder;
// Runs the server binary as a separate process in backup mode and waits for its end, so a test can
// back up a folder while another connection is using its database.
RunResult run_backup(const std::filesystem::path& data, int keep) {
    return run_to_end(
        {{kServerBinary, "--backup", "--keep", std::to_string(keep), "--data-dir", data.string()},
         {}});
}

TEST(Storage, BackupWithoutDatabase) {
    TempFolder folder;
    const auto result = run_backup(folder.path(), 14);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        result.output.find("データベースがありません: " + (folder.path() / "kovanta.db").string()),
        std::string::npos);
    // A failed backup must not leave an empty backups folder behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "backups"));
}

TEST(Storage, BackupIsConsistentWhileTheDatabaseIsWritten) {
    TempFolder folder;
    {
        ServerProcess server({folder.path(), {}, {}, true});  // creates the schema and the account
    }
    SQLite::Database writer((folder.path() / "kovanta.db").string(), SQLite::OPEN_READWRITE);
    // The backup and the writer may hold locks at the same time. Waiting up to five seconds avoids
    // a "database is locked" exception, which would escape the thread and end the whole test
    // program.
    writer.setBusyTimeout(5000);
    writer.exec("CREATE TABLE IF NOT EXISTS load_probe (n INTEGER, payload TEXT)");
    std::atomic<bool> stop{false};
    std::thread writes([&] {
        for (int n = 0; !stop; ++n) {
            // Two rows per transaction: a consistent copy always holds an even count.
            SQLite::Statement insert(writer, "INSERT INTO load_probe VALUES (?, zeroblob(4000))");
            // Takes the write lock at once, so any waiting happens here and not between the two
            // inserts.
            writer.exec("BEGIN IMMEDIATE");
            insert.bind(1, n);
            insert.exec();
            // A statement has to be reset before it runs again; its bindings survive, so the
            // second row gets the same n.
            insert.reset();
            insert.exec();
            writer.exec("COMMIT");
        }
    });
    // Gives the writer time to commit some rows, so the backup starts with data present and writes
    // under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto result = run_backup(folder.path(), 14);
    stop = true;
    // Joined before the first ASSERT: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable would terminate the program.
    writes.join();
    ASSERT_EQ(result.status, 0) << result.output;
    const auto prefix = std::string("backup: ");
    ASSERT_EQ(result.output.rfind(prefix, 0), 0u) << result.output;
    // The path runs from the end of the prefix to the line break: with the 8 characters of
    // "backup: " and a break at position 40, it takes 32 characters.
    const auto file = result.output.substr(prefix.size(), result.output.find('\n') - prefix.size());
    SQLite::Database copy(file, SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("PRAGMA integrity_check").getString(), "ok");
    const int rows = copy.execAndGet("SELECT count(*) FROM load_probe").getInt();
    EXPECT_GT(rows, 0);
    // An odd count would mean the copy caught a transaction between its two inserts.
    EXPECT_EQ(rows % 2, 0);
    EXPECT_EQ(copy.execAndGet("SELECT count(*) FROM users").getInt(), 1);
}

TEST(Storage, OlderDatabaseGainsColumnsAtStart) {
    TempFolder folder;
    {
        // The inner scope closes this connection before the server opens the file.
        SQLite::Database old((folder.path() / "kovanta.db").string(),
                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec(
            "CREATE TABLE tenants (id VARCHAR(32) NOT NULL PRIMARY KEY, name VARCHAR(200) "
            "NOT NULL, created_at VARCHAR(16) NOT NULL)");
        old.exec("INSERT INTO tenants VALUES ('t-old', '旧テナント', '2024-01-01T00:00')");
        old.exec(
            "CREATE TABLE jobs (id VARCHAR(32) NOT NULL PRIMARY KEY, tenant_id VARCHAR(32) "
            "NOT NULL, status VARCHAR(10) NOT NULL)");
        old.exec("INSERT INTO jobs VALUES ('j-old', 't-old', '完了')");
    }
    ServerProcess server({folder.path(), {}, {}, true});
    auto res = server.client()->Get("/api/bootstrap");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const auto snapshot = nlohmann::json::parse(res->body);
    EXPECT_EQ(snapshot["tenant"]["name"], "旧テナント");
    EXPECT_EQ(snapshot["rules"]["perHour"], 8);  // a null rules column reads as the defaults

    SQLite::Database db((folder.path() / "kovanta.db").string(), SQLite::OPEN_READONLY);
    // Rows from before the change hold null in an added column, so code reading jobs has to accept
    // null there.
    EXPECT_TRUE(db.execAndGet("SELECT merged FROM jobs WHERE id = 'j-old'").isNull());
    // The table began with 3 columns, so the start added 14. A new column in jobs means raising
    // this number.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM pragma_table_info('jobs')").getInt(), 17);
    EXPECT_TRUE(db.execAndGet("SELECT pending_company_id FROM jobs WHERE id = 'j-old'").isNull());
}

TEST(Storage, KillAtAnyMomentLeavesACleanDatabase) {
    TempFolder folder;
    // The folder is shared by all rounds, so each start also has to cope with what the previous
    // kill left behind.
    for (int delay_ms : {0, 5, 15, 40, 120}) {
        ServerProcess server({folder.path(), {}, {}, false});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        server.process().kill_now(SIGKILL);
        // The process must be gone before the file is opened, or the check would run beside a live
        // writer.
        server.process().wait_exit(std::chrono::seconds(5));
        // With a short delay the kill can come before the database file exists, which leaves
        // nothing to check.
        if (!std::filesystem::exists(folder.path() / "kovanta.db")) continue;
        // Opened for writing because SQLite may have to recover an interrupted transaction first,
        // which changes files.
        SQLite::Database db((folder.path() / "kovanta.db").string(), SQLite::OPEN_READWRITE);
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok") << delay_ms;
    }
    ServerProcess last({folder.path(), {}, {}, true});
    auto res = last.client()->Get("/api/bootstrap");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Repeated interrupted starts must neither lose the account nor create it twice.
    EXPECT_EQ(nlohmann::json::parse(res->body)["users"].size(), 1u);
}

}  // namespace
}  // namespace itest
