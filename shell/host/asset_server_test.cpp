/*
 * Checks path lookup, media types and the policy text against a small table built here, without a
 * window or web view. Each table-driven case prints its path on failure, so one run shows every
 * wrong case.
 */
#include "host/asset_server.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace shell {
namespace {

constexpr unsigned char kIndex[] = {'<', 'h', '>'};
constexpr unsigned char kScript[] = {'x'};
// Must stay sorted by path, as find_asset searches by halves: "icon.svg" precedes "index.html"
// because 'c' is below 'n'.
constexpr std::array<EmbeddedFile, 3> kFiles{{
    {"assets/index-1.js", kScript},
    {"icon.svg", kScript},
    {"index.html", kIndex},
}};

TEST(AssetServer, FindsEmbeddedFilesWithTheirMediaType) {
    struct {
        const char* path;
        int status;
        std::string_view type;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/index.html", 200, "text/html; charset=utf-8"},
        {"/assets/index-1.js", 200, "text/javascript; charset=utf-8"},
        {"/icon.svg", 200, "image/svg+xml"},
        {"/missing.js", 404, "text/plain; charset=utf-8"},
        {"/assets/", 404, "text/plain; charset=utf-8"},
        // Paths are looked up, never resolved: nothing leaves the table.
        {"/../index.html", 404, "text/plain; charset=utf-8"},
        {"/assets/../index.html", 404, "text/plain; charset=utf-8"},
        {"/%2e%2e/etc/passwd", 404, "text/plain; charset=utf-8"},
        {"//etc/passwd", 404, "text/plain; charset=utf-8"},
    };
    for (const auto& c : cases) {
        const auto answer = find_asset(kFiles, c.path);
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.media_type, c.type) << c.path;
        // Holds because each file in kFiles has at least one byte; an empty file would give an
        // empty body with status 200.
        EXPECT_EQ(answer.body.empty(), c.status == 404) << c.path;
    }
    // The index has three bytes and the other files one, so the size shows that "/" delivered
    // index.html.
    EXPECT_EQ(find_asset(kFiles, "/").body.size(), sizeof kIndex);
}

// Covers upper case in the request, a dot that belongs to a folder, a missing extension and an
// unlisted one.
TEST(AssetServer, MediaTypesByExtension) {
    struct {
        const char* path;
        std::string_view type;
    } cases[] = {
        {"a.css", "text/css; charset=utf-8"},
        {"A.PNG", "image/png"},
        {"f.woff2", "font/woff2"},
        {"m.json", "application/json"},
        {"noextension", "application/octet-stream"},
        {"dir.js/file", "application/octet-stream"},
        {"x.exe", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(media_type_of(c.path), c.type) << c.path;
}

// Compares the whole text, so the order and spacing of the directives count too; a change of
// policy has to be made here as well.
TEST(AssetServer, PolicyListsTheDirectivesOfTheWindow) {
    EXPECT_EQ(
        kContentSecurityPolicy,
        "default-src 'self'; connect-src 'self' http://127.0.0.1:8766 http://127.0.0.1:8765 "
        "https:; "
        "style-src 'self' 'unsafe-inline'; img-src 'self' data: https:; font-src 'self' data:");
}

}  // namespace
}  // namespace shell
