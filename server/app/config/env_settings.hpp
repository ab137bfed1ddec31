#pragma once
// The server's run-time settings, read once from the environment at start-up.
// The record is immutable after loading and may be read from every thread without locking.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/crypto/secrets.hpp"
#include "app/errors/settings_error.hpp"

namespace kovanta {

// Origins from which the shell window loads the interface (custom scheme, then the plain and the
// TLS web scheme under the scheme's name as a sub-domain of localhost).
inline constexpr std::string_view kShellWindowOrigins[] = {
    "kovanta://localhost", "http://kovanta.localhost", "https://kovanta.localhost"};
// The interface's development server.
inline constexpr std::string_view kDevOrigins[] = {"http://localhost:5173",
                                                   "http://127.0.0.1:5173"};

struct Settings {
    std::string unsubscribe_mode = "reply";
    std::string local_token;
    std::string local_base_url = "http://127.0.0.1:8765";
    std::string database_url;
    std::string secret_key;
    // The 44-character Fernet key text: ENCRYPTION_KEY when given, else derived from secret_key.
    std::string encryption_key;
    bool mail_dry_run = true;
    std::vector<std::string> cors_origins;
    bool worker_enabled = true;
    double worker_interval_seconds = 2.0;
    // How long a mail transfer may go without moving a byte; 30 s unless the test switch
    // KOVANTA_MAIL_STALL_SECONDS says otherwise (tests of a server that stops answering).
    std::chrono::seconds mail_stall_timeout{30};
    // How long one IMAP command may take from start to end however the bytes trickle; 60 s unless
    // the test switch KOVANTA_IMAP_COMMAND_SECONDS says otherwise.
    std::chrono::seconds imap_command_deadline{60};
};

// Looks up one environment variable: nothing when it is absent, the text (maybe empty) otherwise.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// Builds the record from the variables KOVANTA_LOCAL_TOKEN, SECRET_KEY (both required, not empty),
// KOVANTA_LOCAL_URL, DATABASE_URL, ENCRYPTION_KEY, MAIL_DRY_RUN, CORS_ORIGINS, WORKER_ENABLED,
// WORKER_INTERVAL, KOVANTA_MAIL_STALL_SECONDS and KOVANTA_IMAP_COMMAND_SECONDS. Throws
// SettingsError for a missing required variable, a WORKER_INTERVAL that is not a finite decimal
// number, a KOVANTA_MAIL_STALL_SECONDS that is not a whole number of seconds from 1 to 30, a
// KOVANTA_IMAP_COMMAND_SECONDS that is not one from 1 to 60, or an ENCRYPTION_KEY that is not a
// Fernet key.
Settings load_settings(const EnvLookup& env);
// The same over the process environment (UTF-8 on every platform).
Settings load_settings();

// The box that seals stored secrets under these settings' keys (see SecretBox).
SecretBox secret_box(const Settings& settings);

// The file behind "sqlite:///" in database_url. Throws SettingsError naming DATABASE_URL when the
// address is not of that form.
std::filesystem::path database_path(const Settings& settings);

// The folder holding config.yaml (and app/seed_data.json): resource_dir_for(the program's
// folder, the source tree this was built from).
std::filesystem::path resource_dir();
// An installed build wins over `built_in`: `program` itself when config.yaml lies beside the
// executable, else share/kovanta beside it or under its parent (an install prefix's bin/).
std::filesystem::path resource_dir_for(const std::filesystem::path& program,
                                       const std::filesystem::path& built_in);

}  // namespace kovanta
