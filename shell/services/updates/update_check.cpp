/*
 * Asks the release server for an offer and passes it on only when its version beats the running
 * one. The settings are examined before the request goes out, then the status, then the JSON body,
 * which must yield a valid version, an http or https address and a signature. The signature is
 * checked for presence here, not for correctness.
 */
#include "services/updates/update_check.hpp"

#include <nlohmann/json.hpp>

#include "services/updates/minisign.hpp"
#include "services/updates/update_error.hpp"
#include "services/updates/version.hpp"

namespace shell {
namespace {

// A missing field and one of another type both read as empty, so a numeric "version": 2 fails
// later as a malformed version.
std::string text_field(const nlohmann::json& answer, const char* key) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ReleaseOffer parse_offer(const std::string& body) {
    // With exceptions off, malformed JSON gives a discarded value, which the object test below
    // refuses.
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) throw UpdateError("更新サーバーの応答が正しくありません");
    ReleaseOffer offer{text_field(answer, "version"), text_field(answer, "notes"),
                       text_field(answer, "url"), text_field(answer, "signature")};
    if (!parse_version(offer.version))
        throw UpdateError("更新サーバーの応答のバージョンが正しくありません");
    if (!offer.url.starts_with("https://") && !offer.url.starts_with("http://"))
        throw UpdateError("更新サーバーの応答にダウンロード先がありません");
    if (offer.signature.empty()) throw UpdateError("更新サーバーの応答に署名がありません");
    return offer;
}

}  // namespace

std::optional<ReleaseOffer> check_for_update(const UpdateSettings& settings) {
    if (settings.public_key.empty()) throw UpdateError("更新の公開鍵が設定されていません");
    parse_public_key(settings.public_key);  // an offer that could never be installed is no offer
    if (settings.release_url.empty()) throw UpdateError("更新サーバーが設定されていません");
    const auto answer = fetch_release_info(update_check_url(settings), settings.check_time_limit,
                                           settings.plain_http_allowed);
    if (answer.status == 204) return std::nullopt;
    if (answer.status != 200) {
        throw UpdateError("更新サーバーの応答が正しくありません（HTTP " +
                          std::to_string(answer.status) + "）");
    }
    ReleaseOffer offer = parse_offer(answer.body);
    const auto current = parse_version(settings.current_version);
    if (!current) throw UpdateError("このプログラムのバージョンが正しくありません");
    // parse_offer has already parsed this version, so the dereference holds.
    if (!(*current < *parse_version(offer.version))) return std::nullopt;
    return offer;
}

}  // namespace shell
