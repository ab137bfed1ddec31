#pragma once
// Choosing which further pages of a site to read, from the links of its first page. Pure;
// thread-safe.
#include <array>
#include <string>
#include <vector>

namespace leadgen {

class HtmlDocument;

// Link keywords, each list ranked (earlier entries are better).
inline constexpr std::array<const char*, 6> kContactKeywords = {
    "お問い合わせ", "お問合せ", "問い合わせ", "contact", "inquiry", "toiawase"};
inline constexpr std::array<const char*, 7> kCompanyKeywords = {
    "会社概要", "company", "corporate", "about", "profile", "会社案内", "企業情報"};
inline constexpr std::array<const char*, 11> kBusinessKeywords = {
    "事業内容", "業務内容", "事業案内", "業務案内", "サービス", "service",
    "business", "事業紹介", "取扱",     "製品",     "product"};
inline constexpr std::array<const char*, 7> kAccessKeywords = {
    "アクセス", "access", "所在地", "拠点", "営業所", "office", "map"};

// Links to files that are never read as pages.
inline constexpr std::array<const char*, 11> kSkipExtensions = {
    ".pdf", ".jpg", ".jpeg", ".png", ".gif", ".zip", ".doc", ".docx", ".xls", ".xlsx", ".mp4"};

// At most `max_pages_per_site` - 1 URLs of the same site (a leading "www." aside) linked from
// `page`, found at `base_url`, in the order to visit them: the best link of the company,
// business, contact and access groups, then the rest of each group in that order. A link joins
// the first group (tried as contact, company, business, access) with a keyword in its decoded
// href or its text; its rank there is that keyword's position. URLs are clean: scheme, host,
// port, path and query, no fragment.
std::vector<std::string> candidate_links(const HtmlDocument& page, const std::string& base_url,
                                         long long max_pages_per_site);

}  // namespace leadgen
