/*
 * Looks up company settings in raw JSON and resolves configured paths against `base_dir`; a
 * missing or null entry reads as empty text, and a non-string one as its JSON text, so 123 gives
 * "123".
 */
#include "leadgen/config/app_config.hpp"

namespace leadgen {
namespace {

std::string text_entry(const nlohmann::ordered_json& raw, const char* key) {
    auto it = raw.find(key);
    if (it == raw.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

}  // namespace

std::string MyCompanyConfig::name() const { return text_entry(raw, "name"); }

std::string MyCompanyConfig::service_name() const { return text_entry(raw, "service_name"); }

std::string MyCompanyConfig::to_json() const {
    // The `replace` handler turns invalid UTF-8 into U+FFFD, where the default one would throw.
    return raw.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::filesystem::path AppConfig::resolve_path(const std::filesystem::path& path) const {
    return path.is_absolute() ? path : base_dir / path;
}

}  // namespace leadgen
