#pragma once
// What a release's signature vouches for. Every release is signed with the trusted comment
// "kovanta <os> <arch> <version>" (scripts/sign-release writes it), so the update server's answer,
// which nobody signs, cannot pass off an older release or another platform's build as the offer.
#include <string_view>

namespace shell {

// Accepts the verified trusted comment of an offered update only when it names this program,
// `os` and `arch`, and a version strictly newer than `running_version` that equals
// `offered_version` (the server's answer). Throws UpdateError with the reason otherwise.
void check_release_identity(std::string_view trusted_comment, std::string_view os,
                            std::string_view arch, std::string_view running_version,
                            std::string_view offered_version);

}  // namespace shell
