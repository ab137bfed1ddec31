#pragma once
// What a running job needs beyond its unit of work: the secret box that opens stored keys and
// the shipped base configuration, and the flag that says the server is shutting down.
#include <atomic>

#include "app/crypto/secrets.hpp"
#include "leadgen/config/app_config.hpp"

namespace kovanta {

struct JobEnvironment {
    const SecretBox& secrets;
    const leadgen::AppConfig& base_config;
    // Set when the process is ending; the running job then goes back to waiting. Never set when
    // null.
    const std::atomic<bool>* shutting_down = nullptr;
};

}  // namespace kovanta
