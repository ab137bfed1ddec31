#pragma once
// Loading config.yaml together with the environment (and an optional environment file).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "leadgen/config/app_config.hpp"

namespace leadgen {

// Looks up one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Reads the environment file into the process environment (variables already set win), then
// the configuration file: `config_path`, else $CONFIG_PATH, else "config.yaml" in the current
// folder. Without `env_path` the file ".env" is looked for from the program's folder upward; an
// empty `env_path` reads no environment file; a missing environment file is no error. Unknown
// keys of a section are logged as warnings on the "config" logger and ignored.
// Throws ConfigError when the file is missing or malformed; nothing is returned half-loaded.
AppConfig load_config(const std::optional<std::filesystem::path>& config_path = std::nullopt,
                      const std::optional<std::filesystem::path>& env_path = std::nullopt);

// The same, with `env` in place of the process environment, which is neither read nor changed.
// Values of the environment file fill in where `env` has none.
AppConfig load_config(const std::optional<std::filesystem::path>& config_path,
                      const std::optional<std::filesystem::path>& env_path, const EnvLookup& env);

// Reads the keys of the outside services from `env`.
Secrets read_secrets(const EnvLookup& env);

}  // namespace leadgen
