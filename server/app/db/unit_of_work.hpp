#pragma once
// One connection from the pool and at most one open transaction. A writing unit begins with
// BEGIN IMMEDIATE so that writers queue on the busy time-out instead of failing mid-way; a reading
// unit uses a deferred transaction. Nothing is stored until commit(); a unit destroyed without
// commit rolls back. After commit() the next use begins a fresh transaction of the same mode.
// Not thread-safe: one unit per request handler or worker step. Never keep one open across a
// network call or a sleep.
#include <SQLiteCpp/Database.h>

#include "app/db/connection_pool.hpp"

namespace kovanta::db {

class UnitOfWork {
  public:
    enum class Mode { kRead, kWrite };

    UnitOfWork(ConnectionPool& pool, Mode mode);
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;
    ~UnitOfWork();

    // The connection, inside this unit's transaction.
    SQLite::Database& db();

    void commit();
    void rollback();

  private:
    void begin();

    Lease lease_;
    Mode mode_;
    bool open_ = false;
};

}  // namespace kovanta::db
