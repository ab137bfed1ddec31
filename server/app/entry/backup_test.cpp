/*
 * Runs backup() on real SQLite files in temporary folders and judges it by the files left in
 * "backups" and by reading the copies back. The times are fixed with at(), so the expected file
 * names can be written out literally. names_in() gives a sorted listing, because directory
 * iteration has no defined order. The cases cover a missing source, pruning, two runs within one
 * minute and a source with a damaged page.
 */
#include "app/entry/backup.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/testing/temp_database.hpp"
#include "platform/local_time.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The year counts from 1900 and the month from 0, so at(5, 9, 30) is 5 January 2026, 09:30 local
// time.
Clock::time_point at(int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return platform::from_local_tm(t);
}

TEST(Backup, NoDatabaseCreatesNothing) {
    testing::TempFolder dir;
    // The inner catch checks the message and rethrows, so that EXPECT_THROW still sees the
    // exception and checks its type.
    EXPECT_THROW(
        {
            try {
                backup(dir.path(), 14);
            } catch (const NoDatabaseError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "データベースがありません: " + (dir.path() / "kovanta.db").string());
                throw;
            }
        },
        NoDatabaseError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "backups"));
}

TEST(Backup, PrunesOldestByNameAndLeavesOtherFiles) {
    testing::TempDatabase database;
    const auto backups = database.dir() / "backups";
    std::filesystem::create_directories(backups);
    // Twenty old names plus the new copy make 21; keeping 14 removes the first 7 by name, 20251201
    // to 20251207.
    for (int day = 1; day <= 20; ++day) {
        char name[40];
        std::snprintf(name, sizeof name, "kovanta-202512%02d-0300.db", day);
        std::ofstream(backups / name) << "old";
    }
    std::ofstream(backups / "notes.txt") << "keep me";
    // This name lacks both the "kovanta-" prefix and the ".db" ending, so pruning must pass it
    // over.
    std::ofstream(backups / "kovanta.db.bak") << "keep me";

    const auto file = backup(database.dir(), 14, at(5, 9, 30));
    EXPECT_EQ(file.filename(), "kovanta-20260105-0930.db");
    const auto names = names_in(backups);
    EXPECT_EQ(names.size(), 16u);                          // 14 backups + 2 other files
    // '-' sorts before '.', so the dated names come ahead of "kovanta.db.bak" and the front is the
    // oldest backup left.
    EXPECT_EQ(names.front(), "kovanta-20251208-0300.db");  // the 7 oldest are gone
    EXPECT_NE(std::find(names.begin(), names.end(), "kovanta-20260105-0930.db"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "notes.txt"), names.end());

    // The copy is opened by itself to show that it is a complete database with the schema in it.
    SQLite::Database copy(file.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_GT(
        copy.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'companies'").getInt(), 0);
}

TEST(Backup, SameMinuteReplacesAndKeepZeroKeepsAll) {
    testing::TempDatabase database;
    // Seconds are not part of the name: 09:30:01 and 09:30:50 both give kovanta-20260105-0930.db,
    // and the second rename replaces the first file.
    backup(database.dir(), 0, at(5, 9, 30, 1));
    {
        // The row is written between the two runs, so finding it in the copy proves that the later
        // run's content won.
        auto connection = database.pool().acquire();
        connection->exec(
            "INSERT INTO tenants (id, name, address, phone, email, setup_done, rules, "
            "budget, options, created_at) VALUES ('t', 'later', '', '', '', 0, '{}', "
            "'{}', '{}', '')");
    }
    const auto file = backup(database.dir(), 0, at(5, 9, 30, 50));
    EXPECT_EQ(names_in(database.dir() / "backups").size(), 1u);
    SQLite::Database copy(file.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("SELECT name FROM tenants").getString(), "later");
}

TEST(Backup, DamagedCopyIsNeitherKeptNorCounted) {
    testing::TempFolder dir;
    const auto source = dir.path() / "kovanta.db";
    {
        SQLite::Database db(source.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE t (x TEXT)");
        // 3000 rows of 100 digits are about 300 KB, enough for the table to reach well past the
        // page damaged below.
        db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO t SELECT printf('%0100d', i) FROM n");
    }
    {
        // Opening for both reading and writing keeps the existing content; output mode alone would
        // truncate the database.
        std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
        // With 4096-byte pages this is the start of the fifth page, so the file header on the
        // first page stays readable.
        file.seekp(4096 * 4);
        const std::string garbage(4096, '\xff');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const auto backups = dir.path() / "backups";
    std::filesystem::create_directories(backups);
    std::ofstream(backups / "kovanta-20251201-0300.db") << "old";
    // A partial file left by an earlier crash is neither a backup nor in the way.
    std::ofstream(backups / "kovanta-20260105-0930.db.partial") << "half";

    // The damage may surface as an SQLite exception or as a failed check, hence the common base
    // type. With keep at 1, counting the damaged copy would have pruned the older backup.
    EXPECT_THROW(backup(dir.path(), 1, at(5, 9, 30)), std::exception);
    EXPECT_EQ(names_in(backups), std::vector<std::string>{"kovanta-20251201-0300.db"});
}

}  // namespace
}  // namespace kovanta
