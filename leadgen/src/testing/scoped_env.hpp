#pragma once
// Test helper: sets environment variables for the lifetime of the object and restores them after,
// e.g. to point the outside services' base addresses at kovanta-fakes.
#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace leadgen::testing {

class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const std::string& name, const std::string& value) { set(name, value); }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, const std::string& value) {
        const char* before = getenv(name.c_str());
        saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Points every search service (Serper, Brave, Google Custom Search) at `base_url`.
inline void point_search_services_at(ScopedEnv& env, const std::string& base_url) {
    env.set("KOVANTA_SERPER_URL", base_url);
    env.set("KOVANTA_BRAVE_URL", base_url);
    env.set("KOVANTA_GOOGLE_CSE_URL", base_url);
}

}  // namespace leadgen::testing
