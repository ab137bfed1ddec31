#pragma once
// What a running job needs beyond its unit of work: the secret box that opens stored keys and
// the shipped base configuration.
#include "app/secrets.hpp"
#include "leadgen/config/app_config.hpp"

namespace kovanta {

struct JobEnvironment {
    const SecretBox& secrets;
    const leadgen::AppConfig& base_config;
};

}  // namespace kovanta
