#pragma once
// Robots exclusion rules (RFC 9309): parsing a robots.txt file and deciding whether a crawler
// may fetch a URL.
//
// Strict RFC 9309 reading: "key: value" lines (the colon is required), keys in any letter case,
// "#" comments, LF / CRLF / CR line ends, a leading UTF-8 byte order mark (or a cut-off prefix of
// one) skipped. Consecutive user-agent lines open a group, allow/disallow lines fill it, rules
// before the first user-agent line are ignored, other lines (sitemap, crawl-delay, unknown) end
// nothing. A user-agent value is compared whole, without regard to letter case; all groups naming
// the crawler are merged, else all "*" groups. The longest matching pattern decides, allow wins a
// tie, "*" matches any run of octets and a final "$" anchors the end. Patterns and paths are
// compared after percent-encoding non-ASCII octets and decoding escapes of unreserved characters.
// "/robots.txt" itself is always allowed.
//
// Immutable after construction; safe to share between threads.
#include <string>
#include <string_view>
#include <vector>

namespace leadgen {

class RobotsRules {
  public:
    // The rules of one robots.txt body (bytes, normally UTF-8). Never throws for bad input:
    // lines that cannot be read are ignored.
    static RobotsRules parse(std::string_view robots_txt);
    // Rules that allow every URL (no file, or a file that could not be read).
    static RobotsRules allow_all();
    // Rules that forbid every URL (the site answered 401 or 403).
    static RobotsRules disallow_all();

    // Whether the crawler named `product_token` may fetch `url` (absolute, or a path; already
    // percent-encoded or not). An empty token matches only "*" groups.
    bool allowed(std::string_view product_token, std::string_view url) const;

  private:
    struct Rule {
        std::string pattern;  // normalised; ends with "$" when anchored
        bool allow;
    };
    struct Group {
        std::vector<std::string> agents;  // lower-cased user-agent values
        std::vector<Rule> rules;
    };

    RobotsRules() = default;

    bool forbid_all_ = false;
    std::vector<Group> groups_;
};

// The part of a URL that rules are matched against: path, parameters and query, without the
// fragment; "/" when empty. Accepts absolute URLs, scheme-less ones ("example.com/a") and paths.
std::string robots_match_path(std::string_view url);

// A rule pattern or path in the form used for comparison: non-ASCII octets percent-encoded,
// existing escapes with upper-case hex, escapes of unreserved characters decoded.
std::string normalize_robots_pattern(std::string_view pattern);

// RFC 9309 product token: one or more of A-Z, a-z, "_" and "-".
bool is_valid_product_token(std::string_view token);

// The product token a crawler with this User-Agent header obeys: the name of the last
// "name/version" product whose name is a valid token ("Mozilla/5.0 (compatible; Tarvix/1.0)" gives
// "Tarvix"), else the whole value when it is itself a valid token, else empty.
std::string robots_product_token(std::string_view user_agent);

}  // namespace leadgen
