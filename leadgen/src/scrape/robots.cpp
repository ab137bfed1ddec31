/*
 * Reads a robots.txt text into groups of agents and rules, and decides whether a crawler may fetch
 * a URL. parse cuts the text into lines and stores agents in lower case and patterns in a
 * normalized escape form. allowed brings the URL to the same form, picks the groups for the
 * product token and lets the longest matching pattern decide. robots_product_token derives that
 * token from a full user-agent string and is meant to run before allowed, which compares whole
 * names.
 */
#include "leadgen/scrape/robots.hpp"

#include <algorithm>
#include <cctype>

#include "leadgen/text/hex_digit.hpp"
#include "leadgen/text/trim.hpp"

namespace leadgen {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool is_unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// A file may start with the byte order mark, or with the first one or two bytes of it.
std::string_view skip_bom(std::string_view text) {
    std::size_t n = 0;
    while (n < kBom.size() && n < text.size() && text[n] == kBom[n]) ++n;
    return text.substr(n);
}

// LF, CR and CRLF each end one line, and a last line without an ending is kept. The results are
// views, so the text must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Whether `path` matches `pattern` from its start; "*" is any run, a final "$" the end.
bool pattern_matches(std::string_view pattern, std::string_view path) {
    // "$" is special only as the last character; elsewhere it is compared literally.
    const bool anchored = !pattern.empty() && pattern.back() == '$';
    if (anchored) pattern.remove_suffix(1);
    // Positions in `path` reachable after the pattern read so far, ascending and unique.
    std::vector<std::size_t> reach{0};
    std::vector<std::size_t> next;
    for (char c : pattern) {
        next.clear();
        if (c == '*') {
            // Every position from the smallest reachable one onwards is now reachable, so the
            // others need no look. For "/a*c" on "/abcc" the set goes {1}, {2}, {2,3,4,5}, {4,5}.
            // Tracking positions this way avoids backtracking on patterns with many stars.
            for (std::size_t p = reach.front(); p <= path.size(); ++p) next.push_back(p);
        } else {
            for (std::size_t p : reach) {
                if (p < path.size() && path[p] == c) next.push_back(p + 1);
            }
        }
        if (next.empty()) return false;
        reach.swap(next);
    }
    // The positions ascend, so the last one tells whether the end of the path can be reached;
    // without "$" any surviving position is a match.
    return !anchored || reach.back() == path.size();
}

}  // namespace

// Gives equivalent spellings one form, so that patterns and paths can be compared byte by byte:
// "%7e" becomes "~", "%2f" becomes "%2F", and a raw "ツ" becomes "%E3%83%84". An escaped star stays
// "%2A" and so does not act as a wildcard. A "%" without two hex digits after it is copied
// unchanged.
std::string normalize_robots_pattern(std::string_view pattern) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const auto c = static_cast<unsigned char>(pattern[i]);
        if (c == '%' && i + 2 < pattern.size() && hex_value(pattern[i + 1]) >= 0 &&
            hex_value(pattern[i + 2]) >= 0) {
            const auto byte = static_cast<unsigned char>(hex_value(pattern[i + 1]) * 16 +
                                                         hex_value(pattern[i + 2]));
            if (is_unreserved(byte)) {
                out += static_cast<char>(byte);
            } else {
                out += '%';
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
            i += 2;
        } else if (c >= 0x80) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string robots_match_path(std::string_view url) {
    std::size_t from = url.starts_with("//") ? 2 : 0;
    // A scheme counts only when "://" comes before anything that could start a path.
    const std::size_t scheme_end = url.find("://", from);
    const std::size_t first_delimiter = url.find_first_of("/?;", from);
    if (scheme_end != std::string_view::npos && scheme_end < first_delimiter) from = scheme_end + 3;
    const std::size_t start = url.find_first_of("/?;", from);
    if (start == std::string_view::npos) return "/";
    const std::size_t hash = url.find('#', from);
    // A delimiter inside the fragment does not start a path.
    if (hash != std::string_view::npos && hash < start) return "/";
    const std::string_view rest =
        url.substr(start, hash == std::string_view::npos ? hash : hash - start);
    // Built in one piece: inserting in front trips a false -Wrestrict warning of g++ 12 at -O3.
    std::string path;
    path.reserve(rest.size() + 1);
    if (rest.front() != '/') path.push_back('/');
    path.append(rest);
    return path;
}

bool is_valid_product_token(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](unsigned char c) {
        return std::isalpha(c) || c == '_' || c == '-';
    });
}

// Tries the name in front of each slash and keeps the last valid one: "Mozilla/5.0 (compatible;
// Tarvix/1.0)" yields first "Mozilla", then "Tarvix". Without a slash the whole string is used if
// it is valid; otherwise the result is empty.
std::string robots_product_token(std::string_view user_agent) {
    std::string token;
    std::size_t slash = user_agent.find('/');
    while (slash != std::string_view::npos) {
        std::size_t start = slash;
        while (start > 0 && is_valid_product_token(user_agent.substr(start - 1, 1))) --start;
        const std::string_view name = user_agent.substr(start, slash - start);
        if (is_valid_product_token(name)) token = name;
        slash = user_agent.find('/', slash + 1);
    }
    if (token.empty() && is_valid_product_token(user_agent)) token = user_agent;
    return token;
}

RobotsRules RobotsRules::allow_all() { return RobotsRules(); }

// The robots.txt path itself stays allowed, since allowed tests for it before this flag.
RobotsRules RobotsRules::disallow_all() {
    RobotsRules rules;
    rules.forbid_all_ = true;
    return rules;
}

RobotsRules RobotsRules::parse(std::string_view robots_txt) {
    RobotsRules rules;
    bool in_rules = false;  // a rule line was read since the last user-agent line
    for (std::string_view line : split_lines(skip_bom(robots_txt))) {
        // When there is no "#", find returns npos and the whole line is kept.
        line = line.substr(0, line.find('#'));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string key = lower_ascii(trim_ascii(line.substr(0, colon), kBlanks));
        const std::string_view value = trim_ascii(line.substr(colon + 1), kBlanks);
        if (key == "user-agent") {
            // Consecutive user-agent lines share one group, and the first such line after a rule
            // opens a new one. Lines with other keys do not end the run of agents.
            if (rules.groups_.empty() || in_rules) rules.groups_.emplace_back();
            rules.groups_.back().agents.push_back(lower_ascii(value));
            in_rules = false;
        } else if (key == "allow" || key == "disallow") {
            // Rules before the first user-agent line belong to nobody and are dropped.
            if (rules.groups_.empty()) continue;
            // Set before the empty check, so "Disallow:" with no value still closes the list of
            // agents.
            in_rules = true;
            // An empty pattern matches nothing.
            if (value.empty()) continue;
            rules.groups_.back().rules.push_back({normalize_robots_pattern(value), key == "allow"});
        }
    }
    return rules;
}

bool RobotsRules::allowed(std::string_view product_token, std::string_view url) const {
    const std::string path = normalize_robots_pattern(robots_match_path(url));
    if (path == "/robots.txt") return true;
    if (forbid_all_) return false;

    const std::string agent = lower_ascii(product_token);
    std::vector<const Group*> chosen;
    for (const Group& group : groups_) {
        // An empty token must not match a user-agent line without a value; it goes on to the "*"
        // groups.
        if (!agent.empty() &&
            std::find(group.agents.begin(), group.agents.end(), agent) != group.agents.end()) {
            chosen.push_back(&group);
        }
    }
    // "*" is only a fallback: a group naming the agent replaces it entirely, even if that group
    // has no rules.
    if (chosen.empty()) {
        for (const Group& group : groups_) {
            if (std::find(group.agents.begin(), group.agents.end(), "*") != group.agents.end()) {
                chosen.push_back(&group);
            }
        }
    }

    std::size_t best_length = 0;
    bool best_allow = true;
    bool matched = false;
    for (const Group* group : chosen) {
        for (const Rule& rule : group->rules) {
            if (!pattern_matches(rule.pattern, path)) continue;
            const std::size_t length = rule.pattern.size();
            // The longest normalized pattern wins across all chosen groups, with "*" and "$"
            // counted. For "/private/open", "Allow: /private/open$" (14) beats "Disallow:
            // /private/" (9). At equal length allow wins, whatever the order of the lines.
            if (!matched || length > best_length) {
                best_allow = rule.allow;
                best_length = length;
                matched = true;
            } else if (length == best_length && rule.allow) {
                best_allow = true;
            }
        }
    }
    return !matched || best_allow;
}

}  // namespace leadgen
