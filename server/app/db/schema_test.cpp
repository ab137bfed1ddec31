/*
 * Checks the schema against real SQLite files: connection settings, the upgrade of an older
 * database, constraints, and the text formats that records depend on. The last test covers the
 * transaction rule of UnitOfWork, on which the others rely too, since they write without
 * committing and leave the rollback to its destructor. Tests that store a company create the
 * account first, because the company's tenant_id must refer to an existing tenant.
 */
#include "app/db/schema.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>
#include <gtest/gtest.h>

#include "app/access/account.hpp"
#include "app/db/records/company.hpp"
#include "app/db/stamps.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/testing/temp_database.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta::db {
namespace {

// Each call draws a new id, so two companies with the same lead_key collide on the unique
// constraint and not on the primary key.
Company company(const std::string& tenant_id, const std::string& lead_key) {
    Company c;
    c.id = new_id();
    c.tenant_id = tenant_id;
    c.lead_key = lead_key;
    c.name = "株式会社テスト";
    c.created_at = now_str();
    return c;
}

// SQLite keeps the WAL mode in the file, but foreign key enforcement is a setting of each
// connection, so it has to be read on one the pool hands out.
TEST(Schema, EveryConnectionRunsWalAndForeignKeys) {
    testing::TempDatabase database;
    auto connection = database.pool().acquire();
    EXPECT_EQ(connection->execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(connection->execAndGet("PRAGMA foreign_keys").getInt(), 1);
    EXPECT_EQ(connection
                  ->execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                               "name = 'ix_companies_tenant_id'")
                  .getInt(),
              1);
}

// The old file has three cut-down tables. create_schema() adds the other tables, and
// ensure_columns() then fills these three without touching the stored row.
TEST(Schema, OlderDatabaseGainsMissingColumnsAndIndexes) {
    testing::TempFolder dir;
    const auto file = dir.path() / "kovanta.db";
    {
        SQLite::Database old(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec("CREATE TABLE tenants (id VARCHAR(32) NOT NULL PRIMARY KEY)");
        old.exec(
            "CREATE TABLE jobs (id VARCHAR(32) NOT NULL PRIMARY KEY, tenant_id VARCHAR(32) "
            "NOT NULL, status VARCHAR(10) NOT NULL, legacy TEXT)");
        old.exec(
            "CREATE TABLE messages (id VARCHAR(32) NOT NULL PRIMARY KEY, tenant_id "
            "VARCHAR(32) NOT NULL)");
        // This row must survive the upgrade, including `legacy`, a column the definitions don't
        // know.
        old.exec("INSERT INTO jobs VALUES ('j1', 't1', '完了', 'kept')");
    }
    // The block above has closed the direct connection, so the pool opens a finished file.
    ConnectionPool pool(file);
    {
        auto connection = pool.acquire();
        create_schema(*connection);
        ensure_columns(*connection);
        ensure_columns(*connection);  // a second start changes nothing
    }
    auto connection = pool.acquire();
    SQLite::Statement q(*connection,
                        "SELECT merged, legacy, typeof(merged) FROM jobs WHERE id = 'j1'");
    ASSERT_TRUE(q.executeStep());
    // `merged` is NOT NULL in the definition, yet a row from before the upgrade holds null.
    EXPECT_TRUE(q.getColumn(0).isNull());
    EXPECT_EQ(q.getColumn(1).getString(), "kept");
    EXPECT_EQ(connection
                  ->execAndGet("SELECT type FROM pragma_table_info('jobs') WHERE name = "
                               "'merged'")
                  .getString(),
              "INTEGER");
    // unsubscribe_token was absent when create_schema() ran, so this index shows that
    // ensure_columns() creates one together with the column.
    EXPECT_EQ(connection
                  ->execAndGet("SELECT count(*) FROM sqlite_master WHERE name = "
                               "'ix_messages_unsubscribe_token'")
                  .getInt(),
              1);
}

TEST(Schema, UniqueLeadKeyAndForeignKeysHold) {
    testing::TempDatabase database;
    UnitOfWork uow(database.pool(), UnitOfWork::Mode::kWrite);
    const auto tenant = ensure_account(uow).first;
    const auto first = company(tenant.id, "place:abc");
    insert_company(uow.db(), first);
    // A failed insert undoes only its own statement; the transaction stays open, and the first
    // company is still there for the steps below.
    EXPECT_THROW(insert_company(uow.db(), company(tenant.id, "place:abc")), SQLite::Exception);
    EXPECT_THROW(insert_company(uow.db(), company("no-such-tenant", "place:xyz")),
                 SQLite::Exception);

    SQLite::Statement message(
        uow.db(),
        "INSERT INTO messages (id, tenant_id, company_id, channel, \"to\", subject, body, status, "
        "profile_id, scheduled_at, sent_at, approved_by, error, unsubscribe_token) VALUES "
        "('m1', ?, ?, 'email', '', '', '', '下書き', '', '', '', '', '', 'x')");
    // Binds the arguments to the placeholders in order: the tenant to 1, the company to 2.
    SQLite::bind(message, tenant.id, first.id);
    message.exec();
    SQLite::Statement remove(uow.db(), "DELETE FROM companies WHERE id = ?");
    remove.bind(1, first.id);
    // The foreign key has no ON DELETE clause, so SQLite refuses to delete a company that a
    // message still refers to.
    EXPECT_THROW(remove.exec(), SQLite::Exception);
}

TEST(Schema, StampsSortAsTextAndLongValuesStayWhole) {
    // The earlier day has the later time of day: the text comparison is decided at "09" against
    // "10" in the day and never reaches the hours.
    EXPECT_LT(std::string("2025-01-09T09:05"), std::string("2025-01-10T08:00"));
    EXPECT_EQ(now_str().size(), 16u);
    const auto id = new_id();
    EXPECT_EQ(id.size(), 16u);
    // Digit 12 is the high half of byte 6, where the UUID version stands.
    EXPECT_EQ(id[12], '4');

    testing::TempDatabase database;
    UnitOfWork uow(database.pool(), UnitOfWork::Mode::kWrite);
    const auto tenant = ensure_account(uow).first;
    auto c = company(tenant.id, "name:long");
    // Five times the declared VARCHAR(200), to show that the length isn't enforced.
    c.name = std::string(1000, 'x');
    insert_company(uow.db(), c);
    EXPECT_EQ(find_company(uow.db(), tenant.id, c.id)->name.size(), 1000u);
}

TEST(UnitOfWork, NothingIsStoredWithoutCommit) {
    testing::TempDatabase database;
    {
        UnitOfWork uow(database.pool(), UnitOfWork::Mode::kWrite);
        ensure_account(uow);  // commits the account
        // db() opens a new transaction here, because the commit ended the previous one.
        uow.db().exec("UPDATE tenants SET name = 'changed'");
    }  // destroyed without commit: rolled back
    UnitOfWork reader(database.pool(), UnitOfWork::Mode::kRead);
    // The empty name shows that the update was undone, and the count of 1 that the account
    // committed before it was kept.
    EXPECT_EQ(reader.db().execAndGet("SELECT name FROM tenants").getString(), "");
    EXPECT_EQ(reader.db().execAndGet("SELECT count(*) FROM tenants").getInt(), 1);
}

}  // namespace
}  // namespace kovanta::db
