#pragma once
// Backup mode: a consistent copy of kovanta.db made with SQLite's online backup, even while the
// server writes, then pruning of older copies.
#include <filesystem>
#include <stdexcept>

#include "app/db/stamps.hpp"

namespace kovanta {

// The data folder holds no database; the message is the one shown to the user.
class NoDatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Copies kovanta.db to backups/kovanta-YYYYmmdd-HHMM.db (local time of `now`), then keeps only the
// last `keep` files named kovanta-*.db by name (0 keeps all). Returns the new file's path.
// Throws NoDatabaseError before touching anything, SQLite::Exception when the copy fails (then
// nothing is pruned).
std::filesystem::path backup(const std::filesystem::path& data_dir, int keep,
                             Clock::time_point now = Clock::now());

}  // namespace kovanta
