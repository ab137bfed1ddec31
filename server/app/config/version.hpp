#pragma once

namespace kovanta {

// Published by /api/meta and as the HTTP application's version.
inline constexpr const char* kServerVersion = "1.0.0";
inline constexpr const char* kAppName = "Kovanta";

}  // namespace kovanta
