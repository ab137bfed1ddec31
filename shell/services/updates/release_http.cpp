/*
 * Fetches a short text answer into memory or a large file onto disk, each over its own curl handle
 * prepared by one shared function. Curl drives the transfer and calls back with data and progress;
 * a callback refuses by returning a value that makes curl stop. For downloads, a Sink on the
 * caller's stack carries state between those callbacks and records why they stopped, since curl's
 * own code does not tell. After the transfer, codes and recorded reasons become UpdateError texts.
 */
#include "services/updates/release_http.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "services/support/error_text.hpp"
#include "services/updates/update_error.hpp"

namespace shell {
namespace {

// 1,048,576 bytes; a body of exactly this size still passes.
constexpr std::size_t kMaxInfoBytes = 1 << 20;
// Progress is gathered up to this many bytes so that the callback does not run for every small
// chunk.
constexpr std::uint64_t kProgressStep = 64 * 1024;
const char* const kNoAnswer = "更新サーバーが応答しません";

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;

// Checks the address before curl sees it, so a wrong scheme gets its own message. The caller's
// timeouts and callbacks are set later on the returned handle.
Curl new_curl(const std::string& url, bool plain_http) {
    if (!url.starts_with("https://") && !(plain_http && url.starts_with("http://")))
        throw UpdateError(kNotHttps);
    static std::once_flag once;
    // Global setup has to come before the first handle and run once; threads arriving together
    // wait here until it is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Curl curl(curl_easy_init());
    if (!curl) throw UpdateError("更新サーバーに接続できません（通信を準備できません）");
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, plain_http ? "http,https" : "https");
    // An answer served over http after a redirect could come from anyone on the way.
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for timeouts, which is required when several threads make
    // transfers.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Kovanta-Updater");
    return curl;
}

// Stays 0 when no response arrived.
long status_of(CURL* curl) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

size_t append_text(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    // Returning less than was offered makes curl end with CURLE_WRITE_ERROR. With 1,048,000 bytes
    // held, a chunk of 1,000 would make 1,049,000 and is refused whole.
    if (body->size() + size * count > kMaxInfoBytes) return 0;
    body->append(data, size * count);
    return size * count;
}

// What the download's write callback needs; its failure reasons are kept for the message.
struct Sink {
    CURL* curl = nullptr;
    std::FILE* file = nullptr;
    const DownloadLimits* limits = nullptr;
    const DownloadProgress* report = nullptr;
    // Set once the first body data arrives, or after a successful empty answer. It separates a
    // server that never answered from a download that stopped midway.
    bool started = false;
    std::uint64_t written = 0;
    // Bytes already in written but not yet passed to the progress callback.
    std::uint64_t unreported = 0;
    bool too_large = false;
    bool stalled = false;
    int write_errno = 0;
    curl_off_t last_received = 0;
    // The clock starts with the Sink, so time spent connecting and waiting for the answer counts
    // towards the stall limit.
    std::chrono::steady_clock::time_point last_byte_at = std::chrono::steady_clock::now();

    void start() {
        if (started) return;
        started = true;
        // Curl gives -1 when the server announced no length, which is reported as an empty
        // optional.
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (report->started) {
            report->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
        }
    }
    void flush() {
        if (unreported > 0 && report->progress) report->progress(unreported);
        unreported = 0;
    }
};

size_t write_file(char* data, size_t size, size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t n = size * count;
    sink.start();
    // Curl's own size limit works from the announced length; this check also holds when none was
    // announced. It comes before the write, so the file never grows past the limit.
    if (sink.written + n > sink.limits->max_bytes) {
        sink.too_large = true;
        return 0;
    }
    if (std::fwrite(data, 1, n, sink.file) != n) {
        // Saved at once, before later calls can change errno.
        sink.write_errno = errno;
        return 0;
    }
    sink.written += n;
    sink.unreported += n;
    // With chunks of 16 KiB, the fourth reaches 65,536 bytes and triggers one report.
    if (sink.unreported >= kProgressStep) sink.flush();
    return n;
}

// curl calls this at least once a second, also while nothing arrives; its own low-speed check
// averages over several seconds and would let a short stall limit pass unnoticed.
int watch_stall(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto& sink = *static_cast<Sink*>(user);
    const auto now = std::chrono::steady_clock::now();
    // Any change of the counter restarts the clock, not just growth.
    if (received != sink.last_received) {
        sink.last_received = received;
        sink.last_byte_at = now;
        return 0;
    }
    if (now - sink.last_byte_at < sink.limits->stall_limit) return 0;
    // A non-zero return aborts the transfer; the flag tells this stop apart from other failures.
    sink.stalled = true;
    return 1;
}

[[noreturn]] void fail_download(CURLcode code, const Sink& sink, long status,
                                const DownloadLimits& limits) {
    // The recorded reasons are examined before curl's code, which would say only that a callback
    // failed. A stall before any body data matches none of them and ends as "no answer" in the
    // default branch.
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
        throw UpdateError("更新ファイルが大きすぎます");
    if (sink.write_errno != 0)
        throw UpdateError("更新ファイルを保存できません: " + describe_errno(sink.write_errno));
    if (sink.stalled && sink.started) {
        throw UpdateError("ダウンロードが止まりました（" +
                          std::to_string(limits.stall_limit.count()) + " 秒間データが届きません）");
    }
    switch (code) {
        case CURLE_HTTP_RETURNED_ERROR:
            throw UpdateError("更新ファイルを取得できません（HTTP " + std::to_string(status) +
                              "）");
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            throw UpdateError("ダウンロードが途中で切れました");
        case CURLE_UNSUPPORTED_PROTOCOL:  // the first address was checked: a redirect
            throw UpdateError(kRedirectNotHttps);
        default:
            throw UpdateError(kNoAnswer);
    }
}

}  // namespace

HttpAnswer fetch_release_info(const std::string& url, std::chrono::seconds time_limit,
                              bool plain_http) {
    const Curl curl = new_curl(url, plain_http);
    HttpAnswer answer;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append_text);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
    // Curl takes 0 as no overall limit, so callers need to pass at least one second.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(time_limit.count()));
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(time_limit.count()));
    const CURLcode code = curl_easy_perform(curl.get());
    // The write callback fails only for size, so this code can be read as an oversized answer.
    if (code == CURLE_WRITE_ERROR) throw UpdateError("更新サーバーの応答が大きすぎます");
    if (code == CURLE_UNSUPPORTED_PROTOCOL) throw UpdateError(kRedirectNotHttps);
    if (code != CURLE_OK) throw UpdateError(kNoAnswer);
    // An HTTP error such as 404 is not thrown here; the caller gets its status and body and has to
    // judge them.
    answer.status = status_of(curl.get());
    return answer;
}

void download_release_file(const std::string& url, const std::filesystem::path& file,
                           const DownloadLimits& limits, const DownloadProgress& report,
                           bool plain_http) {
    const Curl curl = new_curl(url, plain_http);
    // Opening truncates an existing file before the request is made, and a failed download leaves
    // whatever had arrived in place.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"),
                                                        std::fclose);
    if (!out) throw UpdateError("更新ファイルを保存できません: " + describe_errno(errno));
    Sink sink{curl.get(), out.get(), &limits, &report};
    const long stall = static_cast<long>(limits.stall_limit.count());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_file);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    // Statuses of 400 and above fail the transfer, so an error page is not saved as the update.
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, stall);
    // Curl calls the progress function only when this is switched off, and stall detection depends
    // on it.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, watch_stall);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(limits.max_bytes));
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) fail_download(code, sink, status_of(curl.get()), limits);
    sink.start();  // an empty answer starts and ends at once
    // Reports the rest below 64 KiB, so the reported chunks add up to the bytes written.
    sink.flush();
    // Writes are buffered, so a full disk may show only now.
    if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
        throw UpdateError("更新ファイルを保存できません: " + describe_errno(errno));
}

}  // namespace shell
