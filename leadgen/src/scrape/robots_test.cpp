#include "leadgen/scrape/robots.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace leadgen {
namespace {

nlohmann::json load_vectors(const std::string& name) {
    std::ifstream in(std::string(KOVANTA_CONFORMANCE_DIR) + "/robots/" + name);
    return nlohmann::json::parse(in);
}

std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

// Google-specific readings we do not copy: the vectors' answer is not ours.
const std::set<std::string> kNotCopied = {
    "google:user-agent-value-cut-at-first-space",  // "User-agent: Foo Bar" is a different name
    "google:missing-colon-accepted",               // "disallow /" is not a rule
    "google:index.html-means-directory",           // "/d/index.html" does not allow "/d/"
    "google:lines-cut-at-16663-bytes",             // long lines are read whole
};

// Where we answer differently on purpose, by case id.
const std::map<std::string, bool> kOverrides = {
    // We percent-encode the URL ourselves, so a raw "ツ" equals the rule's "%E3%83%84".
    {"ID_Encoding#3", true},
    {"ID_Encoding#5", true},
    // RFC 9309 2.2.2: escapes of unreserved characters are decoded before comparison.
    {"ID_Encoding#6", true},
};

TEST(Robots, PublicAllowDisallowCases) {
    const auto vectors = load_vectors("robots_cases.json");
    int checked = 0;
    for (const auto& c : vectors["cases"]) {
        const std::string id = c["id"];
        if (c["depends_on"].is_string() && kNotCopied.count(c["depends_on"].get<std::string>())) {
            continue;
        }
        bool expected = c["allowed"];
        if (auto it = kOverrides.find(id); it != kOverrides.end()) expected = it->second;
        const auto rules = RobotsRules::parse(c["robots_txt"].get<std::string>());
        EXPECT_EQ(rules.allowed(c["user_agent"].get<std::string>(), c["url"].get<std::string>()),
                  expected)
            << id << " (line " << c["source_line"] << ")";
        ++checked;
    }
    EXPECT_EQ(checked, 145 - 18);
}

TEST(Robots, UrlToMatchedPath) {
    const auto vectors = load_vectors("robots_extra.json");
    for (const auto& c : vectors["url_to_match_path"]["cases"]) {
        EXPECT_EQ(robots_match_path(c["url"].get<std::string>()), c["path"]) << c["url"];
    }
}

TEST(Robots, PatternEscaping) {
    const auto vectors = load_vectors("robots_extra.json");
    for (const auto& c : vectors["rule_pattern_escaping"]["cases"]) {
        EXPECT_EQ(normalize_robots_pattern(c["pattern"].get<std::string>()), c["escaped"])
            << c["pattern"];
    }
    EXPECT_EQ(normalize_robots_pattern("/%7euser/%2fa%2F"), "/~user/%2Fa%2F");
}

TEST(Robots, ProductTokens) {
    const auto vectors = load_vectors("robots_extra.json");
    for (const auto& c : vectors["user_agent_token_validity"]["cases"]) {
        EXPECT_EQ(is_valid_product_token(c["user_agent"].get<std::string>()), c["valid"])
            << c["user_agent"];
    }
    const struct {
        const char* user_agent;
        const char* token;
    } cases[] = {
        {"Mozilla/5.0 (compatible; Tarvix/1.0)", "Tarvix"},
        {"Tarvix", "Tarvix"},
        {"Kovanta/1.0 (+libcurl)", "Kovanta"},
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36", "Safari"},
        {"ツ/1.0", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(robots_product_token(c.user_agent), c.token) << c.user_agent;
    }
}

// Every line ending is a line break: the "bar" group (Disallow: /) must be read in each file.
TEST(Robots, LineEndings) {
    const auto vectors = load_vectors("robots_extra.json");
    for (const auto& c : vectors["parse_line_endings"]["cases"]) {
        const auto rules = RobotsRules::parse(from_hex(c["robots_txt_hex"]));
        EXPECT_FALSE(rules.allowed("bar", "/x")) << c["name"];
        EXPECT_TRUE(rules.allowed("foo", "/some/path")) << c["name"];
        EXPECT_TRUE(rules.allowed("baz", "/x")) << c["name"];
    }
}

// The byte-order-mark files with their Allow turned into Disallow, so that reading the line
// shows in the answer.
TEST(Robots, ByteOrderMark) {
    const auto vectors = load_vectors("robots_extra.json");
    const std::map<std::string, bool> rule_read = {
        {"full_bom", true},    {"partial_bom_2_bytes", true}, {"partial_bom_1_byte", true},
        {"broken_bom", false}, {"bom_in_middle", false},
    };
    for (const auto& c : vectors["parse_byte_order_mark"]["cases"]) {
        std::string text = from_hex(c["robots_txt_hex"]);
        text.replace(text.find("Allow"), 5, "Disallow");
        const auto rules = RobotsRules::parse(text);
        EXPECT_EQ(rules.allowed("foo", "/AnyValue"), !rule_read.at(c["name"])) << c["name"];
    }
}

TEST(Robots, FixedOutcomes) {
    EXPECT_TRUE(RobotsRules::allow_all().allowed("Tarvix", "http://a.localhost/x"));
    EXPECT_FALSE(RobotsRules::disallow_all().allowed("Tarvix", "http://a.localhost/"));
    EXPECT_FALSE(RobotsRules::disallow_all().allowed("Tarvix", "http://a.localhost/a?b"));
    EXPECT_TRUE(RobotsRules::disallow_all().allowed("Tarvix", "http://a.localhost/robots.txt"));
}

// Our own crawler's name decides over "*", and groups naming it are merged.
TEST(Robots, NamedGroupsAreMergedAndWinOverStar) {
    const auto rules = RobotsRules::parse(
        "User-agent: *\nDisallow: /\n\n"
        "User-agent: tarvix\nDisallow: /private/\n\n"
        "User-agent: Other\nDisallow: /\n\n"
        "User-agent: TARVIX\nAllow: /private/open$\n");
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://a.localhost/", true},
        {"http://a.localhost/company/", true},
        {"http://a.localhost/private/x", false},
        {"http://a.localhost/private/open", true},
        {"http://a.localhost/private/open/x", false},
        {"http://a.localhost/robots.txt", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules.allowed("Tarvix", c.url), c.allowed) << c.url;
        EXPECT_EQ(rules.allowed("SomeBot", c.url), std::string(c.url).ends_with("/robots.txt"))
            << c.url;
    }
}

}  // namespace
}  // namespace leadgen
