#pragma once
// Checking a key or account against its outside service before it is trusted. Every check uses
// a fresh HTTP client object, blocks the calling thread for up to its service's time-out and
// never throws for a failure of the service, the network or the value. The message shown to the
// user never contains the value, nor any part of it.
//
// Call with no database transaction open: the check talks to the outside world.
#include <functional>
#include <string>

#include "leadgen/config/app_config.hpp"

namespace kovanta {

struct ConnectionResult {
    bool ok = false;
    std::string message;
};

// The check for one service key; `base` gives the language model to try the Gemini key with.
ConnectionResult test_connection(const std::string& key, const std::string& value,
                                 const leadgen::AppConfig& base);

// How request handling reaches test_connection; tests put a recording fake in its place.
using ConnectionTester =
    std::function<ConnectionResult(const std::string& key, const std::string& value)>;

// `message` with every occurrence of `secret` replaced by "***": outside services may echo the
// key they refused, and a message is shown and stored.
std::string without_secret(std::string message, const std::string& secret);

}  // namespace kovanta
