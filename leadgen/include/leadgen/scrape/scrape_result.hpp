#pragma once
// What reading one company site gives.
#include <string>
#include <vector>

namespace leadgen {

struct ScrapeResult {
    std::string url;          // the start URL; the first page's final URL once it was read
    std::string title;        // first page's title, at most 200 characters
    std::string description;  // first page's meta description, at most 500 characters
    std::string text_excerpt;
    std::vector<std::string> phone_numbers;  // display forms
    std::vector<std::string> fax_numbers;    // those that are not also telephone numbers
    std::vector<std::string> emails;         // lower case
    std::vector<std::string> email_pages;    // for each of `emails`, the page it was first read on
    std::vector<std::string> contact_form_urls;
    std::string sales_refusal;    // excerpt around a sales-refusal notice
    long long pages_visited = 0;  // pages fetched successfully
    std::string status = "ok";    // "ok", "blocked_by_robots" or "fetch_failed"
    std::string error;  // "トップページの取得に失敗" when the first page failed
};

}  // namespace leadgen
