#pragma once
// Downloading, verifying and installing an offered update.
#include <functional>
#include <string>

#include "services/updates/release_http.hpp"
#include "services/updates/update_settings.hpp"

namespace shell {

// Asks the release server for its offer again and installs it when it is `version`:
//   1. downloads the file into the program folder (so the later renames stay on one file system),
//      reporting through `report` and calling `downloaded` once the last byte is in;
//   2. verifies its minisign signature against settings.public_key and the release identity its
//      trusted comment carries (check_release_identity) — nothing is unpacked before;
//   3. unpacks it into a staging folder beside the program's files (unpack_update's rules) and
//      requires the program `kovanta` among them, and it and the other programs it starts
//      (`kovanta-server`, `kovanta-batch`) to be regular files;
//   4. swaps the files in (swap_in_update), then removes the download and the old files.
// Throws UpdateError with the Japanese reason; the program folder is then exactly as it was
// (apart from the scratch files, which are removed too). Blocks; call on a worker thread, one
// installation at a time.
void install_update(const UpdateSettings& settings, const std::string& version,
                    const DownloadProgress& report, const std::function<void()>& downloaded);

}  // namespace shell
