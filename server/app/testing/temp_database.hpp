#pragma once
// Test support: a temporary folder removed at the end, and a real SQLite database in it with the
// full schema.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/db/connection_pool.hpp"
#include "app/db/schema.hpp"

namespace kovanta::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kovanta-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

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
    TempDir dir_;
    db::ConnectionPool pool_;
};

}  // namespace kovanta::testing
