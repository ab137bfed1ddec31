#pragma once
// Asking the release server whether a newer version exists (answer format: docs/updates.md).
#include <optional>
#include <string>

#include "services/updates/update_settings.hpp"

namespace shell {

struct ReleaseOffer {
    std::string version;    // newer than the running one
    std::string notes;      // may be empty
    std::string url;        // of the signed update file
    std::string signature;  // Base64 of its minisign signature file
};

// The offer, or nothing when the server answers 204 or offers a version that is not newer than
// the running one. Throws UpdateError for a missing key or server, an unreachable server and an
// answer that breaks the format (malformed version, no url, no signature, other statuses).
std::optional<ReleaseOffer> check_for_update(const UpdateSettings& settings);

}  // namespace shell
