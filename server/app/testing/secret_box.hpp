#pragma once
// Test support: the box that seals stored secrets, keyed from a given server secret as the server
// keys its own from SECRET_KEY.
#include <string>

#include "app/config/env_settings.hpp"

namespace kovanta::testing {

inline SecretBox secret_box_for(const std::string& secret) {
    Settings settings;
    settings.secret_key = secret;
    return secret_box(settings);
}

}  // namespace kovanta::testing
