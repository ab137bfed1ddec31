#pragma once
// Settings and records of the news source.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace leadgen {

// Event words searched when a job names none.
inline const std::vector<std::string> kDefaultEvents{"本社移転", "新拠点 開設", "新工場",
                                                     "営業所 開設", "事務所移転"};

// Articles sent to the model in one extraction request.
inline constexpr std::size_t kArticlesPerPrompt = 10;

struct NewsConfig {
    std::vector<std::string> areas{};  // combined with every event; empty: events alone
    std::vector<std::string> events = kDefaultEvents;
    std::string period = "week";            // "day", "week" or "month"
    double request_interval_seconds = 1.0;  // pause after every news search
};

// The search service's time filter for a period: "qdr:d", "qdr:w" or "qdr:m"; any other period
// is sent as a week.
std::string period_code(std::string_view period);

// One news search result. Only these texts are ever used; article pages are never fetched.
struct Article {
    std::string title;
    std::string snippet;
    std::string link;
    std::string source;  // the publisher
    std::string date;    // as the service gives it: "3 日前", "2026/01/05", ...
};

}  // namespace leadgen
