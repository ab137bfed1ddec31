#pragma once
// Test support: rows written straight into a running server's database (WAL lets the test and the
// server share it), for records the API cannot create itself.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include <filesystem>
#include <string>

namespace itest {

class Seed {
  public:
    explicit Seed(const std::filesystem::path& database_file);

    const std::string& tenant_id() const { return tenant_id_; }
    SQLite::Database& db() { return db_; }

    // A company with this name; phones, emails and url as JSON / text; returns its id.
    std::string company(const std::string& name, const std::string& phones_json = "[]",
                        const std::string& emails_json = "[]", const std::string& url = "",
                        const std::string& status = "未着手",
                        const std::string& sales_refusal = "");
    // A message of the company; returns its id.
    std::string message(const std::string& company_id, const std::string& channel,
                        const std::string& status, const std::string& to = "to@example.jp");

    // One statement with each `?` bound to the next argument, never pasted into the text. text()
    // and count() read the first column of the first row (and throw when there is none); exec()
    // returns the number of rows changed.
    template <class... Args>
    std::string text(const std::string& sql, const Args&... args) {
        return first_column(sql, args...).getString();
    }
    template <class... Args>
    long long count(const std::string& sql, const Args&... args) {
        return first_column(sql, args...).getInt64();
    }
    template <class... Args>
    int exec(const std::string& sql, const Args&... args) {
        SQLite::Statement q(db_, sql);
        SQLite::bind(q, args...);
        return q.exec();
    }

  private:
    template <class... Args>
    SQLite::Column first_column(const std::string& sql, const Args&... args) {
        SQLite::Statement q(db_, sql);
        SQLite::bind(q, args...);
        q.executeStep();
        return q.getColumn(0);  // keeps the statement alive
    }

    SQLite::Database db_;
    std::string tenant_id_;
    int next_ = 0;
};

}  // namespace itest
