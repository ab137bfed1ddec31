#pragma once
// The control endpoints through which tests script kovanta-fakes, and the routing that lets
// scripted answers win over the built-in doubles.
//
//   POST /_control/script    queue answers (JSON as in scenario.hpp); 200 {"queued": n}, 400
//   {"error"} POST /_control/reset     drop answers, records and config; run the doubles' reset
//   hooks GET  /_control/requests  recorded requests, oldest first; ?path=/x keeps only that path
//   GET  /_control/config    the doubles' settings;  POST /_control/config merges a JSON patch
//   GET  /_control/health    "ok"
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

// A request path under this prefix never reaches the doubles and is never recorded.
inline constexpr const char* kControlPrefix = "/_control/";

void mount_control(httplib::Server& server, Scenario& scenario);

// Installs the pre-routing step that hands a scripted request to the scripted-answer route before
// any double sees it, then asks `fallback` (may be empty), and the post-routing step that records
// every request that was not scripted before its answer goes out. Call once, before the server
// starts.
void install_scripting(httplib::Server& server, Scenario& scenario,
                       httplib::Server::HandlerWithResponse fallback);

}  // namespace fakes
