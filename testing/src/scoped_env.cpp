#include "testing/scoped_env.hpp"

#include <stdlib.h>

namespace kovanta::testing {

ScopedEnv::~ScopedEnv() {
    // Newest first, so a variable set twice ends as it was before the first set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

void ScopedEnv::set(const std::string& name, const std::string& value) {
    const char* before = ::getenv(name.c_str());
    saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace kovanta::testing
