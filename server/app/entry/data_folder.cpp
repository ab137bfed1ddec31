/*
 * Finds the data folder, obtains the server secret from it and publishes both through environment
 * variables. The secret returned by ensure_secret_file() is meant to be handed to
 * fill_environment(), which uses it only when SECRET_KEY is not present. Values already in the
 * environment take precedence, with an empty access token as the one exception.
 */
#include "app/entry/data_folder.hpp"

#include <fstream>
#include <sstream>

#include "app/config/env_settings.hpp"
#include "app/crypto/random.hpp"
#include "leadgen/text/trim.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace kovanta {

namespace {

// An empty value counts as present here, so a variable can be deliberately set to nothing.
void set_if_absent(const std::string& name, const std::string& value) {
    if (!platform::get_env(name)) platform::set_env(name, value);
}

// The shell window's origins, then the interface's development server.
std::string shell_and_dev_origins() {
    // Each window origin brings its own trailing comma, so the development origin can be appended
    // without a separator.
    std::string origins;
    for (const auto origin : kShellWindowOrigins) origins.append(origin).append(",");
    return origins.append(kDevOrigins[0]);
}

}  // namespace

std::filesystem::path default_data_dir() {
    const auto local = platform::get_env("LOCALAPPDATA");
    const std::filesystem::path base = local && !local->empty()
                                           ? std::filesystem::path(*local)
                                           : platform::local_app_data_fallback();
    return base / "Kovanta";
}

std::string ensure_secret_file(const std::filesystem::path& data_dir) {
    // Without its key every stored secret is lost: an existing file is never replaced, not even
    // by a second start racing this one (that start's key then wins and is read back here).
    const auto file = data_dir / "secret.key";
    if (!std::filesystem::exists(file)) platform::create_private_file(file, urlsafe_b64_token(48));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Trimming lets a key file edited by hand end in a line break without that becoming part of
    // the secret.
    auto secret = std::string(leadgen::trim_ascii(content.str()));
    // A failed open shows in the stream state; a file of white space alone reads well but trims to
    // empty. Both stop the start.
    if (!in || secret.empty()) {
        throw std::runtime_error("secret.key を読み込めません（空か読み取りできません）: " +
                                 file.string());
    }
    return secret;
}

std::string sqlite_url(const std::filesystem::path& database_file) {
    return "sqlite:///" + std::filesystem::absolute(database_file).generic_string();
}

void fill_environment(const std::filesystem::path& data_dir, int port, const std::string& secret) {
    // Unlike the variables below, an empty token is replaced, so the server does not start with a
    // blank one.
    const auto token = platform::get_env("KOVANTA_LOCAL_TOKEN");
    if (!token || token->empty()) platform::set_env("KOVANTA_LOCAL_TOKEN", urlsafe_b64_token(32));
    set_if_absent("DATABASE_URL", sqlite_url(data_dir / "kovanta.db"));
    set_if_absent("SECRET_KEY", secret);
    set_if_absent("KOVANTA_LOCAL_URL", "http://127.0.0.1:" + std::to_string(port));
    set_if_absent("MAIL_DRY_RUN", "false");
    set_if_absent("SEED_DEMO", "false");
    set_if_absent("CORS_ORIGINS", shell_and_dev_origins());
}

}  // namespace kovanta
