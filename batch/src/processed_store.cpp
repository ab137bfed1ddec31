/*
 * Holds the finished leads in two containers that must stay in step: `entries_` has the pairs in
 * first-seen order and `index_` maps each key to its position there. Loading goes through `mark`,
 * so one path fills both, and saving writes out `entries_` alone. `unreadable_` carries a failed
 * load over to `save`, which then copies the old file aside before replacing it.
 */
#include "processed_store.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "leadgen/log/logger.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace kovanta::batch {
namespace {

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::generic_category().message(errno));
    std::ostringstream text;
    // An empty file only sets the fail bit on `text`; the result is then "", which the parser
    // rejects.
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("読み込みエラー");
    return text.str();
}

// `dump()` would put quotes around a string, so strings are taken directly; the number 5 becomes
// "5".
std::string as_text(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// "processed_ids.json.unreadable-20260105_093012": a name that sorts by time and is never reused
// by the run itself.
std::filesystem::path aside_name(const std::filesystem::path& path) {
    std::string stamp = leadgen::local_timestamp();  // YYYY-MM-DDTHH:MM:SS
    std::string compact;
    for (char c : stamp) {
        // Colons have to go because Windows does not allow them in file names.
        if (c == 'T') {
            compact += '_';
        } else if (c != '-' && c != ':') {
            compact += c;
        }
    }
    return path.string() + ".unreadable-" + compact;
}

}  // namespace

ProcessedStore::ProcessedStore(std::filesystem::path path) : path_(std::move(path)) { load(); }

void ProcessedStore::load() {
    std::error_code ec;
    // Only a definite "not there" counts as a first run. When the check itself fails, `ec` is set
    // and the case is handled below as an unreadable file.
    if (!std::filesystem::exists(path_, ec) && !ec) return;
    nlohmann::json data;
    try {
        if (ec) throw std::filesystem::filesystem_error("状態ファイルを確認できません", path_, ec);
        data = nlohmann::json::parse(read_whole(path_));
    } catch (const std::exception& e) {
        unreadable_ = true;
        leadgen::get_logger("state")->error(
            "状態ファイルの読み込みに失敗（空として扱います）: {} - {}", path_.string(), e.what());
        return;
    }
    if (!data.is_object()) return;
    for (const auto& [key, value] : data.items()) mark(key, as_text(value));
}

bool ProcessedStore::contains(const std::string& key) const { return index_.contains(key); }

void ProcessedStore::mark(const std::string& key, std::string when) {
    // Also reached from `load`, so an empty time in the file is replaced by the current one.
    if (when.empty()) when = leadgen::local_timestamp();
    const auto found = index_.find(key);
    if (found != index_.end()) {
        // A repeated key keeps its position and takes the new time.
        entries_[found->second].second = std::move(when);
        return;
    }
    // The size before the append is the position the new pair will get, so this must come before
    // `emplace_back`.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(when));
}

void ProcessedStore::keep_unreadable_copy() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    const auto aside = aside_name(path_);
    std::filesystem::copy_file(path_, aside, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::filesystem::filesystem_error("読めない状態ファイルを退避できません", path_, ec);
    leadgen::get_logger("state")->warn("読めなかった状態ファイルを退避しました: {}",
                                       aside.string());
    // Reached only after the copy succeeded. If copying throws, the flag stays set and `save`
    // fails before it touches the file.
    unreadable_ = false;
}

bool ProcessedStore::save() {
    const auto temp = std::filesystem::path(path_).replace_extension(".tmp");
    try {
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path());
        if (unreadable_) keep_unreadable_copy();
        // The ordered variant keeps the order of `entries_`; plain `json` would sort the keys.
        nlohmann::ordered_json data = nlohmann::ordered_json::object();
        for (const auto& [key, when] : entries_) data[key] = when;
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) throw std::runtime_error(temp.string() + " を作成できません");
            // With `replace`, invalid UTF-8 in a key becomes a replacement character; the default
            // handler would throw and lose the whole save.
            out << data.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
            // Closing flushes the buffer, so a late write error shows up in the check below,
            // before the rename.
            out.close();
            if (!out) throw std::runtime_error(temp.string() + " に書き込めません");
        }
        std::filesystem::rename(temp, path_);
        return true;
    } catch (const std::exception& e) {
        leadgen::get_logger("state")->error("状態ファイルの保存に失敗: {} - {}", path_.string(),
                                            e.what());
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
}

}  // namespace kovanta::batch
