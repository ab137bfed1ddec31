#pragma once
// Test support: a real SQLite database with the full schema in a temporary folder, removed at the
// end.
#include <filesystem>

#include "app/db/connection_pool.hpp"
#include "app/db/schema.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta::testing {

class TempDatabase {
  public:
    TempDatabase() : pool_(dir_.path() / "kovanta.db") {
        auto connection = pool_.acquire();
        db::create_schema(*connection);
        db::ensure_columns(*connection);
    }
    db::ConnectionPool& pool() { return pool_; }
    const std::filesystem::path& dir() const { return dir_.path(); }

  private:
    TempFolder dir_;
    db::ConnectionPool pool_;
};

}  // namespace kovanta::testing
