#pragma once
// What request handlers and services share for the life of the application. Everything here is
// immutable after start-up or thread-safe on its own.
#include "app/config/env_settings.hpp"
#include "app/crypto/secrets.hpp"
#include "app/db/connection_pool.hpp"
#include "leadgen/config/app_config.hpp"

namespace kovanta {

struct AppContext {
    const Settings& settings;
    const leadgen::AppConfig& base_config;  // config.yaml of the resource folder, loaded once
    const SecretBox& secrets;
    db::ConnectionPool& pool;
};

}  // namespace kovanta
