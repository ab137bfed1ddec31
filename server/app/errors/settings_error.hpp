#pragma once
// A missing or invalid environment variable at start-up.
#include <stdexcept>

namespace kovanta {

// The message is a Japanese sentence that names the variable and never contains a secret value.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace kovanta
