#pragma once
// What every request passes before routing, and so before its body is read:
// - its Host names this loopback server (127.0.0.1, localhost or [::1] with the bound port), so a
//   page whose name was rebound to 127.0.0.1 cannot talk to it;
// - CORS preflights are answered;
// - a request with a body presents the token, is not compressed and stays within its size limit,
//   so no stranger can make the server read or inflate megabytes.
#include <httplib.h>

#include <cstddef>
#include <string>

namespace kovanta {

struct GateRules {
    int port = 0;
    std::string token;
    httplib::Server::HandlerWithResponse preflight;  // from install_cors
    std::string upload_path;                         // the one route that takes a file
    std::size_t upload_max_bytes = 0;
    std::string upload_too_large;  // the answer's detail for a file over its limit
    std::size_t body_max_bytes = 0;
};

// Sets the server's pre-routing handler and its overall payload limit.
void install_request_gate(httplib::Server& server, GateRules rules);

}  // namespace kovanta
