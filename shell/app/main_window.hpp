#pragma once
// The main window's fixed attributes.
#include <string>

#include "host/window_host.hpp"
#include "services/app_identity.hpp"

namespace shell {

inline WindowAttributes main_window() {
    return {"main", std::string(kProductName), 1440, 900, 1024, 680, "index.html"};
}

}  // namespace shell
