#pragma once
// Answers the window's requests for the embedded interface (kovanta://localhost/<path>). The path
// is only ever looked up in the embedded table, never joined to a folder, so no request can reach
// a file outside the interface.
#include <span>
#include <string_view>

#include "host/embedded_files.hpp"

namespace shell {

inline constexpr std::string_view kAssetScheme = "kovanta";
inline constexpr std::string_view kAssetOrigin = "kovanta://localhost";

// The window's content security policy. The page talks to the shell through the web view's
// script message handlers, which no connect-src governs, so no IPC scheme is listed.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; "
    "connect-src 'self' http://127.0.0.1:8766 http://127.0.0.1:8765 https:; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: https:; "
    "font-src 'self' data:";

struct AssetAnswer {
    int status;  // 200 or 404
    std::string_view media_type;
    std::span<const unsigned char> body;  // empty for 404
};

// `path` as the request carries it ("/", "/index.html", "/assets/x.js"); "/" is index.html.
AssetAnswer find_asset(std::span<const EmbeddedFile> files, std::string_view path);

// The media type for a file name, by its extension; "application/octet-stream" when unknown.
std::string_view media_type_of(std::string_view path);

}  // namespace shell
