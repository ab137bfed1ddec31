#pragma once
// The program's identity, fixed when it is built. The updater compares releases against
// kAppVersion; kAppIdentifier names the per-user data folder.
#include <string_view>

namespace shell {

inline constexpr std::string_view kProductName = "Kovanta";
inline constexpr std::string_view kAppVersion = "1.0.0";
inline constexpr std::string_view kAppIdentifier = "jp.kovanta.desktop";
inline constexpr std::string_view kPackageDescription =
    "Kovanta - 新規開拓のためのリード収集・営業管理";

}  // namespace shell
