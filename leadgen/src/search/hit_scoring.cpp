/*
 * Rates how likely a search result is to be a company's own site, from plain text matches and the
 * shape of the URL. score_hit() compares the title and snippet with the name that
 * core_company_name() leaves after dropping legal forms and blanks. is_excluded() is a separate
 * test on the host, to be made by the caller.
 */
#include "leadgen/search/hit_scoring.hpp"

#include <array>

#include "leadgen/scrape/url.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

constexpr std::array<std::string_view, 14> kLegalForms{
    "株式会社", "有限会社",     "合同会社",     "合名会社",
    "合資会社", "一般社団法人", "一般財団法人", "特定非営利活動法人",
    "（株）",   "(株)",         "㈱",           "（有）",
    "(有)",     "㈲",
};
constexpr std::string_view kIdeographicSpace = "\u3000";

// word must not be empty: find() would match it at the same place forever.
void erase_all(std::string& text, std::string_view word) {
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
        text.erase(at, word.size());
    }
}

std::string without_blanks(std::string_view text) {
    std::string out(text);
    erase_all(out, " ");
    erase_all(out, kIdeographicSpace);
    return out;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool is_top_page(std::string_view path) {
    const std::string lower = utf8_to_lower(path);
    return lower.empty() || lower == "/" || lower == "/index.html" || lower == "/index.php";
}

}  // namespace

std::string core_company_name(std::string_view name) {
    std::string core(name);
    for (const auto form : kLegalForms) erase_all(core, form);
    // "\tテスト 合同会社\n" has by now lost its legal form; without_blanks drops the inner space, and the
    // trim takes the tab and line break at the ends.
    return std::string(trim_ascii(without_blanks(core)));
}

bool is_excluded(std::string_view url, const std::vector<std::string>& excluded_domains) {
    const auto parts = parse_url(url);
    const std::string host = parts ? utf8_to_lower(parts->host) : "";
    for (const auto& domain : excluded_domains) {
        if (host == domain || host.ends_with("." + domain)) return true;
    }
    return false;
}

// Adds up to 7 points: 3 for the name in the title and 1 each for name in snippet, area in
// snippet, ".jp" host and top page. A URL that cannot be parsed just misses the last two.
int score_hit(std::string_view company_name, std::string_view area_hint, std::string_view url,
              std::string_view title, std::string_view snippet) {
    const std::string core = core_company_name(company_name);
    const std::string flat_title = without_blanks(title);
    const std::string flat_snippet = without_blanks(snippet);
    int score = 0;
    if (!core.empty() && contains(flat_title, core)) score += 3;
    if (!core.empty() && contains(flat_snippet, core)) score += 1;
    if (!area_hint.empty() && contains(flat_snippet, area_hint)) score += 1;
    if (const auto parts = parse_url(url)) {
        if (utf8_to_lower(parts->host).ends_with(".jp")) score += 1;
        if (is_top_page(parts->path)) score += 1;
    }
    return score;
}

}  // namespace leadgen
