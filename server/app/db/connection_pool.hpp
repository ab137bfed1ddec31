#pragma once
// A small pool of SQLite connections to one database file. Every new connection runs
// "PRAGMA journal_mode=WAL" then "PRAGMA foreign_keys=ON" and waits for the write lock up to the
// busy time-out. Thread-safe: any thread may acquire; a lease returns its connection on release.
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace kovanta::db {

class ConnectionPool;

// Exclusive use of one connection until destroyed.
class Lease {
  public:
    Lease(ConnectionPool* pool, std::unique_ptr<SQLite::Database> connection);
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&&) noexcept = default;
    ~Lease();

    SQLite::Database& operator*() const { return *connection_; }
    SQLite::Database* operator->() const { return connection_.get(); }

  private:
    ConnectionPool* pool_;
    std::unique_ptr<SQLite::Database> connection_;
};

class ConnectionPool {
  public:
    static constexpr int kBusyTimeoutMs = 10'000;
    static constexpr size_t kMaxIdle = 8;

    explicit ConnectionPool(std::filesystem::path file);

    // A connection from the pool, or a new one. Throws SQLite::Exception when it cannot open.
    Lease acquire();

    const std::filesystem::path& file() const { return file_; }

  private:
    friend class Lease;
    void give_back(std::unique_ptr<SQLite::Database> connection);
    std::unique_ptr<SQLite::Database> open() const;

    std::filesystem::path file_;
    std::mutex mutex_;                                     // guards idle_
    std::vector<std::unique_ptr<SQLite::Database>> idle_;  // connections not leased
};

// Opens one connection with the pool's pragmas, for programs that need no pool (backup, tests).
std::unique_ptr<SQLite::Database> open_connection(const std::filesystem::path& file);

}  // namespace kovanta::db
