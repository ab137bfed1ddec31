/*
 * Converts a sign-in to the JSON text kept as a credential value and back. Reading tolerates
 * damaged values, so callers must check for an empty refresh token.
 */
#include "app/services/oauth/sign_in.hpp"

#include <nlohmann/json.hpp>

namespace kovanta::oauth {

namespace {

std::string text_field(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string dumps(const SignIn& sign_in) {
    // ordered_json keeps refresh_token before email; plain json would sort the names.
    nlohmann::ordered_json value = {{"refresh_token", sign_in.refresh_token},
                                    {"email", sign_in.email}};
    return value.dump();
}

SignIn read_sign_in(const std::string& value) {
    const auto object = nlohmann::json::parse(value, nullptr, false);
    if (!object.is_object()) return {};
    return {text_field(object, "refresh_token"), text_field(object, "email")};
}

}  // namespace kovanta::oauth
