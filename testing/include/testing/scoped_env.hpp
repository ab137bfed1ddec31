#pragma once
// Test support: sets environment variables for the lifetime of the object and restores them after
// (unset again where they were unset), e.g. to point the outside services' base addresses at
// kovanta-fakes. Call only while no other thread reads the environment. POSIX only.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kovanta::testing {

class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const std::string& name, const std::string& value) { set(name, value); }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, const std::string& value);

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;  // oldest first
};

}  // namespace kovanta::testing
