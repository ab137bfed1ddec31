#pragma once
// Test support: the search services' base addresses pointed at one server (kovanta-fakes).
#include <string>

#include "testing/scoped_env.hpp"

namespace leadgen::testing {

// Points every search service (Serper, Brave, Google Custom Search) at `base_url`.
inline void point_search_services_at(kovanta::testing::ScopedEnv& env,
                                     const std::string& base_url) {
    env.set("KOVANTA_SERPER_URL", base_url);
    env.set("KOVANTA_BRAVE_URL", base_url);
    env.set("KOVANTA_GOOGLE_CSE_URL", base_url);
}

}  // namespace leadgen::testing
