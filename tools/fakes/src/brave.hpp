#pragma once
// Double of the Brave Search web-search API (KOVANTA_BRAVE_URL = the fakes' base URL):
//
//   GET /res/v1/web/search?q=&count=(20, at most 20)&offset=(page index 0-9)&country=&search_lang=
//       → {"type": "search", "query": {"original", "more_results_available"},
//          "web": {"type": "search", "results": [{"title", "url", "description", ...}]}}
//
// "web" is left out when there is no result, as the service does. The header
// X-Subscription-Token must equal config brave.api_key ("test-brave-key"); anything else answers
// 422 with error.code "SUBSCRIPTION_TOKEN_INVALID", and bad parameters 422 "VALIDATION".
// Results come from config brave.web[query] (or ["*"]): a list, or a count of generated ones whose
// descriptions mark the query with <strong> unless text_decorations is false, as the service does.
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_brave(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
