#pragma once
// ProcessedStore: the keys of leads finished by earlier runs, each with the local time it was
// finished ("YYYY-MM-DDTHH:MM:SS"), kept as one JSON object in a file so that a daily run skips
// them. Loaded once at the start of a run and saved once at its end. One thread.
#include <cstddef>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kovanta::batch {

class ProcessedStore {
  public:
    // Reads `path`. A missing file, or JSON that is not an object, gives an empty set. A file that
    // cannot be read or is not JSON gives an empty set and an error log line; its bytes are kept
    // aside by `save` before the file is replaced, so nothing is overwritten unseen.
    explicit ProcessedStore(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }
    bool contains(const std::string& key) const;
    std::size_t size() const { return entries_.size(); }
    // Records `key` as finished at `when` (the current local time when empty).
    void mark(const std::string& key, std::string when = {});

    // Writes the whole set to "<stem>.tmp" beside the file and renames it over the file, so a
    // crash leaves either the old or the new set. Returns false after logging
    // "状態ファイルの保存に失敗: ..." when that fails; never throws.
    bool save();

  private:
    void load();
    void keep_unreadable_copy();

    std::filesystem::path path_;
    bool unreadable_ = false;  // the file existed but could not be taken as JSON
    std::vector<std::pair<std::string, std::string>> entries_;  // in the order first seen
    std::unordered_map<std::string, std::size_t> index_;        // key -> position in entries_
};

}  // namespace kovanta::batch
