#include "app/entry/backup.hpp"

#include "platform/local_time.hpp"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kovanta {

namespace {

std::string backup_name(Clock::time_point now) {
    return platform::format_local(now, "kovanta-%Y%m%d-%H%M.db");
}

bool is_backup_name(const std::string& name) {
    return name.size() > 11 && name.rfind("kovanta-", 0) == 0 &&
           name.compare(name.size() - 3, 3, ".db") == 0;
}

void prune(const std::filesystem::path& dir, int keep) {
    if (keep <= 0) return;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto name = entry.path().filename().string();
        if (is_backup_name(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    const size_t excess = names.size() > static_cast<size_t>(keep) ? names.size() - keep : 0;
    for (size_t i = 0; i < excess; ++i) {
        std::error_code ignored;  // a file that vanished meanwhile is fine
        std::filesystem::remove(dir / names[i], ignored);
    }
}

}  // namespace

std::filesystem::path backup(const std::filesystem::path& data_dir, int keep,
                             Clock::time_point now) {
    const auto source = data_dir / "kovanta.db";
    if (!std::filesystem::exists(source)) {
        throw NoDatabaseError("データベースがありません: " + source.string());
    }
    const auto dir = data_dir / "backups";
    std::filesystem::create_directories(dir);
    const auto destination = dir / backup_name(now);
    // Written and checked under a name that pruning does not count, then renamed: a crash or a
    // full disk never leaves a partial file that looks like a backup.
    const auto partial = dir / (backup_name(now) + ".partial");
    std::filesystem::remove(partial);
    try {
        SQLite::Database from(source.string(), SQLite::OPEN_READWRITE);
        from.setBusyTimeout(10'000);
        SQLite::Database to(partial.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        {
            SQLite::Backup copy(to, from);
            copy.executeStep(-1);  // all pages in one step: one consistent snapshot of the source
        }
        const std::string check = to.execAndGet("PRAGMA quick_check").getString();
        if (check != "ok") throw std::runtime_error("バックアップの検査に失敗しました: " + check);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw;
    }
    std::filesystem::rename(partial, destination);

    prune(dir, keep);
    return destination;
}

}  // namespace kovanta
