/*
 * Lends out SQLite connections as move-only leases and takes them back for reuse. acquire tries
 * idle connections, latest returned first, and opens a new one when none is usable; the destructor
 * of Lease hands its connection to give_back. The mutex covers only the idle list, so probing and
 * opening do not block other threads. A lease holds a raw pointer to its pool, so the pool must
 * outlive it.
 */
#include "app/db/connection_pool.hpp"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace kovanta::db {

// A connection is leased to one thread at a time, so SQLite need not lock around every call.
std::unique_ptr<SQLite::Database> open_connection(const std::filesystem::path& file) {
    auto db = std::make_unique<SQLite::Database>(
        file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    db->setBusyTimeout(ConnectionPool::kBusyTimeoutMs);
    db->exec("PRAGMA journal_mode=WAL");
    db->exec("PRAGMA foreign_keys=ON");
    return db;
}

Lease::Lease(ConnectionPool* pool, std::unique_ptr<SQLite::Database> connection)
    : pool_(pool), connection_(std::move(connection)) {}

Lease::~Lease() {
    // A moved-from lease has a null connection_, so only the last holder returns the connection.
    if (pool_ && connection_) pool_->give_back(std::move(connection_));
}

ConnectionPool::ConnectionPool(std::filesystem::path file) : file_(std::move(file)) {}

Lease ConnectionPool::acquire() {
    while (true) {
        std::unique_ptr<SQLite::Database> candidate;
        {
            std::lock_guard lock(mutex_);
            if (idle_.empty()) break;
            candidate = std::move(idle_.back());
            idle_.pop_back();
        }
        // Liveness: a connection left inside a transaction or unable to answer is dropped.
        try {
            if (sqlite3_get_autocommit(candidate->getHandle()) &&
                candidate->execAndGet("SELECT 1").getInt() == 1) {
                return Lease(this, std::move(candidate));
            }
        } catch (const SQLite::Exception&) {
        }
    }
    return Lease(this, open());
}

void ConnectionPool::give_back(std::unique_ptr<SQLite::Database> connection) {
    std::lock_guard lock(mutex_);
    // With eight already idle, the connection is closed when the parameter is destroyed.
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

std::unique_ptr<SQLite::Database> ConnectionPool::open() const { return open_connection(file_); }

}  // namespace kovanta::db
