/*
 * Answers update checks by comparing the version in the request path with the one in the release
 * configuration. updates parses both into Version, replies 204 unless the offered one is greater,
 * and then picks the url and signature either from the configuration's top level or from the entry
 * for the requested platform.
 */
#include "release.hpp"

#include <array>
#include <optional>
#include <string>
#include <tuple>

#include "double_support.hpp"
#include "release_payload.hpp"

namespace fakes {
namespace {

// Ordered by numbers first; the pre-release text matters only when they are equal. Then 1.2.0-beta
// is below 1.2.0, and two pre-releases compare as plain text.
struct Version {
    std::array<long, 3> numbers{};
    std::string pre;  // empty for a release

    bool operator<(const Version& other) const {
        if (numbers != other.numbers) return numbers < other.numbers;
        if (pre.empty() || other.pre.empty()) return !pre.empty() && other.pre.empty();
        return pre < other.pre;
    }
};

// Parts left out stay 0, so "v1.2" equals 1.2.0. Empty parts, a fourth part and non-digits give no
// version.
std::optional<Version> parse_version(std::string text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.erase(0, 1);
    Version version;
    // Splits at the first dash, so "1.0.0-rc-1" has the pre-release "rc-1"; the dash must go
    // before the numbers are read.
    if (const auto dash = text.find('-'); dash != std::string::npos) {
        version.pre = text.substr(dash + 1);
        text.resize(dash);
        if (version.pre.empty()) return std::nullopt;
    }
    std::size_t part = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        // Without a further dot the length is huge and substr stops at the end of the text.
        const std::string number = text.substr(start, dot - start);
        if (number.empty() || part == 3 ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        version.numbers[part++] = std::stol(number);
        if (dot == std::string::npos) return version;
        start = dot + 1;
    }
}

void updates(Scenario& scenario, const httplib::Request& req, httplib::Response& res) {
    const auto config = service_config(scenario, "release");
    const auto current = parse_version(req.matches[3].str());
    if (!current) {
        res.status = 400;
        res.set_content("invalid current_version", "text/plain");
        return;
    }
    const auto offered = parse_version(text_setting(config, "version", ""));
    // An equal version is not an update, and an offered version that cannot be parsed counts as no
    // offer.
    if (!offered || !(*current < *offered)) {
        res.status = 204;
        return;
    }
    // Without `platforms` the top-level url and signature serve every platform.
    nlohmann::json files = config;
    if (config.contains("platforms")) {
        // Joins target and arch into the key, for example "windows-x86_64".
        const std::string platform = req.matches[1].str() + "-" + req.matches[2].str();
        const auto& platforms = config["platforms"];
        if (!platforms.is_object() || !platforms.contains(platform)) {
            res.status = 204;
            return;
        }
        files = platforms[platform];
    }
    send_json(res, 200,
              {{"version", config["version"]},
               {"notes", text_setting(config, "notes", "")},
               {"pub_date", text_setting(config, "pub_date", "")},
               {"url", text_setting(files, "url", "")},
               {"signature", text_setting(files, "signature", "")}});
}

}  // namespace

void mount_release(httplib::Server& server, Scenario& scenario) {
    mount_release_payload(server, scenario);
    // Each group matches one path segment; updates reads them by position as target, arch and
    // current version.
    server.Get(R"(/api/updates/([^/]+)/([^/]+)/([^/]+))",
               [&scenario](const httplib::Request& req, httplib::Response& res) {
                   updates(scenario, req, res);
               });
}

}  // namespace fakes
