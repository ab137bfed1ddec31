#pragma once
// Where updates come from and how they are checked, read once per command.
#include <chrono>
#include <filesystem>
#include <string>

#include "services/updates/release_http.hpp"
#include "services/updates/update_unpack.hpp"

namespace shell {

struct UpdateSettings {
    std::string current_version;  // the running program's, MAJOR.MINOR.PATCH
    std::string release_url;      // base URL of the release server, no trailing "/"
    std::string public_key;       // Base64 of the minisign public key file
    std::filesystem::path program_folder;
    std::chrono::seconds check_time_limit{15};
    DownloadLimits download;
    UnpackLimits unpack;
};

// For the program of `version`: KOVANTA_RELEASE_URL and KOVANTA_UPDATE_PUBLIC_KEY from the
// environment, else the values built in (CMake cache variables of the same names); the program
// folder is the running program's, as it was at the first call (call it once early, before any
// update can have moved the files).
UpdateSettings update_settings_from_environment(const std::string& version);

// "<release_url>/api/updates/linux/<arch>/<current_version>".
std::string update_check_url(const UpdateSettings& settings);

}  // namespace shell
