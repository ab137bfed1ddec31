#pragma once
// Talking to the release server over libcurl: the short update check and the download of the
// update file. TLS is verified against the system's trust store (SSL_CERT_FILE and SSL_CERT_DIR
// honoured); only http and https are followed, redirects included. Any thread; no shared state.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace shell {

struct HttpAnswer {
    long status = 0;
    std::string body;
};

// GET `url`, the whole answer within `time_limit`; bodies above 1 MiB are refused. Throws
// UpdateError "更新サーバーが応答しません" when it cannot be reached or does not answer in time.
HttpAnswer fetch_release_info(const std::string& url, std::chrono::seconds time_limit);

struct DownloadLimits {
    std::chrono::seconds stall_limit{30};  // no byte for this long ends the download
    std::uint64_t max_bytes = std::uint64_t{512} << 20;
};

struct DownloadProgress {
    // Once, when the answer starts: its announced length, if any.
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    // For each run of bytes written to the file (runs of up to 64 KiB are reported together).
    std::function<void(std::uint64_t chunk_length)> progress;
};

// GET `url` into `file` (created or truncated). Throws UpdateError: "更新サーバーが応答しません",
// "ダウンロードが途中で切れました", "ダウンロードが止まりました（…）",
// "更新ファイルが大きすぎます", "更新ファイルを取得できません（HTTP …）" or
// "更新ファイルを保存できません: …".
void download_release_file(const std::string& url, const std::filesystem::path& file,
                           const DownloadLimits& limits, const DownloadProgress& report);

}  // namespace shell
