/*
 * Resolves a request path to a file of a table held in memory, together with the status and media
 * type of the answer. find_asset normalises the path, searches the table and asks media_type_of
 * for the type of a hit. Nothing is copied: the body is a view of the table's own bytes, so those
 * must outlive the answer.
 */
#include "host/asset_server.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kMediaTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
}};

}  // namespace

std::string_view media_type_of(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // The dot is sought after the last slash, so "dir.js/file" has no extension. Only the
    // request's letters are lowered, so the entries of kMediaTypes must be lower case.
    if (dot != std::string_view::npos) {
        const auto extension = name.substr(dot);
        for (const auto& [known, type] : kMediaTypes) {
            if (std::equal(
                    known.begin(), known.end(), extension.begin(), extension.end(),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b + 32 : b); })) {
                return type;
            }
        }
    }
    return "application/octet-stream";
}

AssetAnswer find_asset(std::span<const EmbeddedFile> files, std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) path = "index.html";
    // Binary search: a table not sorted by path in byte order would miss files it holds.
    const auto found =
        std::lower_bound(files.begin(), files.end(), path,
                         [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
    // The search stops at the first path not below the wanted one: "assets/" may land on
    // "assets/index-1.js", hence the equality check.
    if (found == files.end() || found->path != path) return {404, "text/plain; charset=utf-8", {}};
    return {200, media_type_of(path), found->bytes};
}

}  // namespace shell
