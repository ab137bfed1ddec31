/*
 * Splits the signed comment at its spaces and holds each word against what the caller expects,
 * throwing at the first mismatch. Word count, program name and version syntax come first, so the
 * later steps can index four words and dereference the parsed version. Platform, newness and
 * agreement with the server's answer follow in that order.
 */
#include "services/updates/release_identity.hpp"

#include <string>
#include <vector>

#include "services/support/utf8.hpp"
#include "services/updates/update_error.hpp"
#include "services/updates/version.hpp"

namespace shell {
namespace {

constexpr std::string_view kProgram = "kovanta";

// A doubled or trailing space yields an empty word, so a four-word comment with one extra space
// counts five. The views point into the caller's text.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    while (true) {
        const auto space = text.find(' ');
        words.push_back(text.substr(0, space));
        if (space == std::string_view::npos) return words;
        text.remove_prefix(space + 1);
    }
}

std::string shown(std::string_view text) { return valid_utf8(text); }

}  // namespace

void check_release_identity(std::string_view trusted_comment, std::string_view os,
                            std::string_view arch, std::string_view running_version,
                            std::string_view offered_version) {
    const auto words = words_of(trusted_comment);
    if (words.size() != 4 || words[0] != kProgram || !parse_version(words[3]))
        throw UpdateError("署名された更新はこのプログラムのものではありません");
    if (words[1] != os || words[2] != arch) {
        throw UpdateError("署名された更新は別の環境のものです（" + shown(words[1]) + " " +
                          shown(words[2]) + "）");
    }
    const auto signed_version = parse_version(words[3]);
    const auto running = parse_version(running_version);
    // Signed 1.0.0 over running 1.0.0 is refused, as is an unreadable running version.
    if (!running || !(*running < *signed_version)) {
        throw UpdateError("署名された更新は現在のバージョンより新しくありません（" +
                          std::string(words[3]) + "）");
    }
    if (words[3] != offered_version) {
        throw UpdateError("署名された更新のバージョン（" + std::string(words[3]) +
                          "）が更新サーバーの応答（" + shown(offered_version) + "）と一致しません");
    }
}

}  // namespace shell
