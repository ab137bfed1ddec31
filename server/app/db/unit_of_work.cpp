#include "app/db/unit_of_work.hpp"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

namespace kovanta::db {

UnitOfWork::UnitOfWork(ConnectionPool& pool, Mode mode) : lease_(pool.acquire()), mode_(mode) {}

UnitOfWork::~UnitOfWork() {
    try {
        rollback();
    } catch (const std::exception& e) {
        spdlog::error("ロールバックに失敗しました: {}", e.what());
    }
}

SQLite::Database& UnitOfWork::db() {
    if (!open_) begin();
    return *lease_;
}

void UnitOfWork::begin() {
    lease_->exec(mode_ == Mode::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
    open_ = true;
}

void UnitOfWork::commit() {
    if (!open_) return;
    open_ = false;
    try {
        lease_->exec("COMMIT");
    } catch (...) {
        // A failed COMMIT (busy, disk) may leave the transaction open: end it here.
        if (!sqlite3_get_autocommit(lease_->getHandle())) lease_->exec("ROLLBACK");
        throw;
    }
}

void UnitOfWork::rollback() {
    if (!open_) return;
    open_ = false;
    // SQLite may already have ended the transaction after an error.
    if (!sqlite3_get_autocommit(lease_->getHandle())) lease_->exec("ROLLBACK");
}

}  // namespace kovanta::db
