#pragma once
// The program's identity, fixed when it is built. kAppIdentifier names the per-user data folder.
// The version is the program's own (see program_version.hpp).
#include <string_view>

namespace shell {

inline constexpr std::string_view kProductName = "Kovanta";
inline constexpr std::string_view kAppIdentifier = "jp.kovanta.desktop";
inline constexpr std::string_view kPackageDescription =
    "Kovanta - 新規開拓のためのリード収集・営業管理";

}  // namespace shell
