#pragma once
// Cross-origin access: the listed origins may use any method and request header, without
// credentials, and may read X-Filename. Other origins get no allow header.
#include <httplib.h>

#include <string>
#include <vector>

namespace kovanta {

void install_cors(httplib::Server& server, std::vector<std::string> allowed_origins);

}  // namespace kovanta
