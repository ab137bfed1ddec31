#include "leadgen/scrape/url.hpp"

#include <gtest/gtest.h>

namespace leadgen {
namespace {

// resolve_clean takes a short cut for plain site-absolute paths; whatever the way, its answer
// must be the full resolution without the fragment.
TEST(UrlResolver, CleanFormMatchesFullResolution) {
    const char* bases[] = {"https://www.Example.co.jp/top/index.html?x=1",
                           "http://user:pw@example.jp:8080/a/b", "https://example.jp"};
    const char* refs[] = {
        "/company/", "/company/#map", "/a/./b/",          "/a/../b",   "/a b/",       "/会社/",
        "/q?x=1#f",  "//other.jp/x",  "/~user/page.html", "/.hidden/", "/a/..b/c.d/", "relative/x"};
    for (const char* base : bases) {
        const UrlResolver resolver(base);
        for (const char* ref : refs) {
            SCOPED_TRACE(std::string(base) + " + " + ref);
            const auto full = resolver.resolve(ref);
            const auto clean = resolver.resolve_clean(ref);
            ASSERT_EQ(full.has_value(), clean.has_value());
            if (!full) continue;
            const auto parts = parse_url(*full);
            ASSERT_TRUE(parts);
            EXPECT_EQ(clean->url, clean_url(*parts));
            EXPECT_EQ(clean->host, parts->host);
            EXPECT_EQ(clean->path, parts->path);
        }
    }
}

}  // namespace
}  // namespace leadgen
