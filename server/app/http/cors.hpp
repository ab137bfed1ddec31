#pragma once
// Cross-origin access: the listed origins may use any method and request header, without
// credentials, and may read X-Filename and ETag. Other origins get no allow header.
#include <httplib.h>

#include <string>
#include <vector>

namespace kovanta {

// Installs the answer headers for allowed origins and returns the preflight answer, which the
// request gate calls for every request before routing (Handled when it answered).
httplib::Server::HandlerWithResponse install_cors(httplib::Server& server,
                                                  std::vector<std::string> allowed_origins);

}  // namespace kovanta
