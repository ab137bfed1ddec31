#pragma once
// Talking to the release server over libcurl: the short update check and the download of the
// update file. TLS is verified against the system's trust store (SSL_CERT_FILE and SSL_CERT_DIR
// honoured). Addresses must be https (http too where `plain_http` allows it: the test build's
// loopback double); a redirect is followed only to https. Any thread; no shared state.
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

// Texts of the scheme refusals.
inline constexpr const char* kNotHttps = "更新サーバーのアドレスが https ではありません";
inline constexpr const char* kRedirectNotHttps =
    "更新サーバーが https 以外のアドレスへ転送しました";

// GET `url`, the whole answer within `time_limit`; bodies above 1 MiB are refused. Throws
// UpdateError "更新サーバーが応答しません" when it cannot be reached or does not answer in time,
// kNotHttps or kRedirectNotHttps.
HttpAnswer fetch_release_info(const std::string& url, std::chrono::seconds time_limit,
                              bool plain_http);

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
// "更新ファイルが大きすぎます", "更新ファイルを取得できません（HTTP …）",
// "更新ファイルを保存できません: …", kNotHttps or kRedirectNotHttps.
void download_release_file(const std::string& url, const std::filesystem::path& file,
                           const DownloadLimits& limits, const DownloadProgress& report,
                           bool plain_http);

}  // namespace shell
