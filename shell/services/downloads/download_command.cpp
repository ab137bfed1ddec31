/*
 * Turns the page's JSON arguments into bytes and a saved file, and answers a DownloadError with a
 * failure reply. The lambda built at the end keeps the folder lookup and the size limit for every
 * call. A call checks the name, then the contents, and only then asks for the folder, so refused
 * arguments never reach the disk.
 */
#include "services/downloads/download_command.hpp"

#include <optional>
#include <string>

#include "services/downloads/save_download.hpp"
#include "services/support/utf8.hpp"

namespace shell {
namespace {

const char* const kSaveFailed = "ファイルを保存できません: ";

// Whole MiB from 1 MiB up, rounded down: 536870912 gives "512 MiB ", while 8 gives "8 バイト".
std::string size_text(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20)) return std::to_string(bytes >> 20) + " MiB ";
    return std::to_string(bytes) + " バイト";
}

// The bytes of `contents`, or nothing when it is not an array of whole numbers 0..255 within the
// size limit; `why` then says what is wrong.
std::optional<std::string> bytes_of(const nlohmann::json& contents, std::size_t max_bytes,
                                    std::string& why) {
    if (!contents.is_array()) {
        why = "内容がバイト列（0〜255 の整数の配列）ではありません";
        return std::nullopt;
    }
    // Comes before the reserve and the loop, so an oversized array is never copied.
    if (contents.size() > max_bytes) {
        why = "ファイルが大きすぎます（" + size_text(max_bytes) + "まで）";
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(contents.size());
    for (const auto& value : contents) {
        // The type test must come first: 1.5 or "1" stops here before get<long long>() could
        // convert or throw.
        if (!value.is_number_integer() || value.get<long long>() < 0 ||
            value.get<long long>() > 255) {
            why = "内容がバイト列（0〜255 の整数の配列）ではありません";
            return std::nullopt;
        }
        bytes += static_cast<char>(value.get<int>());
    }
    return bytes;
}

CommandReply save(const FolderLookup& folder, std::size_t max_bytes, const nlohmann::json& args) {
    if (!args.is_object() || !args.contains("fileName") || !args["fileName"].is_string()) {
        return CommandReply::failure(std::string(kSaveFailed) + "ファイル名が文字列ではありません");
    }
    std::string why;
    // A missing "contents" becomes null, which bytes_of refuses as not being an array.
    const auto bytes = bytes_of(args.value("contents", nlohmann::json()), max_bytes, why);
    if (!bytes) return CommandReply::failure(kSaveFailed + why);
    try {
        const auto path = save_download(folder(), args["fileName"].get<std::string>(), *bytes);
        return CommandReply::success(valid_utf8(path.string()));
    } catch (const DownloadError& e) {
        // The exception text already carries its own prefix.
        return CommandReply::failure(e.what());
    }
}

}  // namespace

Command save_download_command(FolderLookup folder, std::size_t max_bytes) {
    return {"save_download",
            [folder = std::move(folder), max_bytes](const nlohmann::json& args, const EventSink&) {
                return save(folder, max_bytes, args);
            }};
}

}  // namespace shell
