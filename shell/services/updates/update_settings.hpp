#pragma once
// Where updates come from and how they are checked, read once per command.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "services/updates/release_http.hpp"
#include "services/updates/update_unpack.hpp"

namespace shell {

// The platform as releases name it (the path of the check, the signed release identity):
// "linux" ("windows" in a Windows build) and the processor, e.g. "x86_64".
std::string_view release_os();
std::string_view release_arch();

struct UpdateSettings {
    std::string current_version;      // the running program's, MAJOR.MINOR.PATCH
    std::string release_url;          // base URL of the release server, no trailing "/"
    bool plain_http_allowed = false;  // http besides https (the test build's loopback double)
    std::string public_key;           // Base64 of the minisign public key file
    std::filesystem::path program_folder;
    std::chrono::seconds check_time_limit{15};
    DownloadLimits download;
    UnpackLimits unpack;
};

// For the program of `version`: the release server and key built in (CMake cache variables
// KOVANTA_RELEASE_URL and KOVANTA_UPDATE_PUBLIC_KEY); a test build takes the environment
// variables of the same names instead when set, and allows plain http. The program folder is the
// running program's, as it was at the first call (call it once early, before any update can have
// moved the files).
UpdateSettings update_settings_from_environment(const std::string& version);

// "<release_url>/api/updates/linux/<arch>/<current_version>".
std::string update_check_url(const UpdateSettings& settings);

}  // namespace shell
