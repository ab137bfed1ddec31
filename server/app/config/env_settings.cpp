/*
 * Turns environment variables into Settings and works out the database and resource paths.
 * load_settings reads each variable through a lookup function, so values need not come from the
 * process environment. Missing required values, malformed numbers and a malformed encryption key
 * throw SettingsError, while unset optional ones take a default. database_path checks the URL only
 * when it is called.
 */
#include "app/config/env_settings.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "app/crypto/fernet.hpp"
#include "app/crypto/secrets.hpp"
#include "platform/environment.hpp"
#include "platform/folders.hpp"

namespace kovanta {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:///";

std::string required(const EnvLookup& env, const std::string& name) {
    auto value = env(name);
    // A variable that is set but empty counts as missing.
    if (!value || value->empty()) throw SettingsError("環境変数 " + name + " が設定されていません");
    return *value;
}

// Only "false" in any letter case turns a flag off; "0" and "no" do not.
bool flag(const std::optional<std::string>& value, bool fallback) {
    if (!value) return fallback;
    constexpr std::string_view kFalse = "false";
    // A different length cannot be "false", so an empty value leaves the flag on; equal lengths
    // also keep the index below in range.
    if (value->size() != kFalse.size()) return true;
    for (size_t i = 0; i < kFalse.size(); ++i)
        if (((*value)[i] | 0x20) != kFalse[i]) return true;
    return false;
}

std::string without_trailing_slashes(std::string url) {
    url.erase(url.find_last_not_of('/') + 1);
    return url;
}

std::vector<std::string> split_at_commas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are kept and blanks are not trimmed: "a,,b" gives "a", "" and "b".
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    // The rest after the last comma, or the whole text when there is none, so the list has at
    // least one part.
    parts.push_back(text.substr(start));
    return parts;
}

double interval_seconds(const std::optional<std::string>& value) {
    if (!value) return 2.0;
    double seconds = 0;
    const char* end = value->data() + value->size();
    const auto [ptr, ec] = std::from_chars(value->data(), end, seconds);
    // The number must fill the whole text: "2.5" is accepted, "2.5s" is not. from_chars also reads
    // "inf" and "nan", which isfinite refuses.
    if (value->empty() || ec != std::errc() || ptr != end || !std::isfinite(seconds))
        throw SettingsError("環境変数 WORKER_INTERVAL は秒数（数値）で指定してください: " + *value);
    return seconds;
}

// A test switch for a mail time limit: whole seconds from 1 up to the rule, never longer.
std::chrono::seconds limit_seconds(const std::optional<std::string>& value, const char* name,
                                   long long rule) {
    // The rule serves both as the default and as the upper limit.
    if (!value) return std::chrono::seconds(rule);
    long long seconds = 0;
    const char* end = value->data() + value->size();
    const auto [ptr, ec] = std::from_chars(value->data(), end, seconds);
    // With a rule of 30, "30" is accepted while "0", "31" and "5s" are refused; a number too large
    // for long long is reported through ec.
    if (value->empty() || ec != std::errc() || ptr != end || seconds < 1 || seconds > rule)
        throw SettingsError("環境変数 " + std::string(name) + " は 1〜" + std::to_string(rule) +
                            " の秒数で指定してください: " + *value);
    return std::chrono::seconds(seconds);
}

std::string encryption_key_of(const std::optional<std::string>& value,
                              const std::string& secret_key) {
    // Without a key of its own, the encryption key depends on SECRET_KEY and changes with it.
    if (!value || value->empty()) return derive_encryption_key(secret_key);
    if (!Fernet::is_valid_key(*value))
        throw SettingsError(
            "環境変数 ENCRYPTION_KEY が正しい鍵ではありません"
            "（32 バイトを URL-safe Base64 で表した 44 文字）");
    return *value;
}

std::string utf8_of(const fs::path& p) {
    // generic_u8string gives UTF-8 with forward slashes on every system, as the URL needs.
    const std::u8string s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}

// The reverse of utf8_of; going through u8string keeps Windows from reading the bytes in its ANSI
// code page.
fs::path path_of_utf8(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string default_database_url() {
    return std::string(kSqlitePrefix) + utf8_of(platform::program_folder() / "kovanta.db");
}

std::vector<std::string> default_cors_origins() {
    std::vector<std::string> origins(std::begin(kDevOrigins), std::end(kDevOrigins));
    origins.insert(origins.end(), std::begin(kShellWindowOrigins), std::end(kShellWindowOrigins));
    return origins;
}

}  // namespace

Settings load_settings(const EnvLookup& env) {
    Settings s;
    s.local_token = required(env, "KOVANTA_LOCAL_TOKEN");
    s.secret_key = required(env, "SECRET_KEY");
    s.local_base_url =
        without_trailing_slashes(env("KOVANTA_LOCAL_URL").value_or(s.local_base_url));
    const auto database_url = env("DATABASE_URL");
    // Only an unset variable takes the default; an empty one is kept and refused later by
    // database_path.
    s.database_url = database_url ? *database_url : default_database_url();
    // Needs secret_key to be read already, since the key may be derived from it.
    s.encryption_key = encryption_key_of(env("ENCRYPTION_KEY"), s.secret_key);
    s.mail_dry_run = flag(env("MAIL_DRY_RUN"), true);
    const auto cors = env("CORS_ORIGINS");
    // The variable replaces the default origins and does not add to them.
    s.cors_origins = cors ? split_at_commas(*cors) : default_cors_origins();
    s.worker_enabled = flag(env("WORKER_ENABLED"), true);
    s.worker_interval_seconds = interval_seconds(env("WORKER_INTERVAL"));
    s.mail_stall_timeout =
        limit_seconds(env("KOVANTA_MAIL_STALL_SECONDS"), "KOVANTA_MAIL_STALL_SECONDS", 30);
    s.imap_command_deadline =
        limit_seconds(env("KOVANTA_IMAP_COMMAND_SECONDS"), "KOVANTA_IMAP_COMMAND_SECONDS", 60);
    return s;
}

SecretBox secret_box(const Settings& settings) {
    return SecretBox(settings.secret_key, settings.encryption_key);
}

Settings load_settings() { return load_settings(platform::get_env); }

fs::path database_path(const Settings& settings) {
    const std::string_view url = settings.database_url;
    // Refuses another scheme as well as a prefix with no path after it.
    if (!url.starts_with(kSqlitePrefix) || url.size() == kSqlitePrefix.size())
        throw SettingsError(
            "環境変数 DATABASE_URL は sqlite:/// に続けてファイルのパスを指定してください");
    return path_of_utf8(url.substr(kSqlitePrefix.size()));
}

fs::path resource_dir() {
    return resource_dir_for(platform::program_folder(), path_of_utf8(KOVANTA_RESOURCE_DIR));
}

// The program folder wins if it holds config.yaml, then share/kovanta inside it, then the one
// beside it, and at last the built-in path. For /opt/k/bin the middle two are
// /opt/k/bin/share/kovanta and /opt/k/share/kovanta.
fs::path resource_dir_for(const fs::path& program, const fs::path& built_in) {
    std::error_code ec;
    // With an error code these checks do not throw; a path that cannot be examined counts as
    // absent.
    if (fs::is_regular_file(program / "config.yaml", ec)) return program;
    for (const fs::path& share :
         {program / "share" / "kovanta", program.parent_path() / "share" / "kovanta"})
        if (fs::is_directory(share, ec)) return share;
    return built_in;
}

}  // namespace kovanta
