#pragma once
// Double of the Google Custom Search JSON API (KOVANTA_GOOGLE_CSE_URL = the fakes' base URL):
//
//   GET /customsearch/v1?key=&cx=&q=&num=(10, 1-10)&start=(1-based)&lr=&gl=
//       → {"kind": "customsearch#search", "queries": {"request", "nextPage"?},
//          "searchInformation", "items": [{"title", "link", "snippet", ...}]}
//
// "items" is left out when there is no result, as the service does. `key` must equal config
// google_cse.api_key ("test-google-key"): a missing key answers 403 PERMISSION_DENIED, a wrong one
// 400 INVALID_ARGUMENT with reason API_KEY_INVALID (Google's error shape). A `cx` other than
// google_cse.cx ("test-cse-id"), an empty query or a num/start out of range answer 400.
// Results come from config google_cse.items[query] (or ["*"]): a list, or a count of generated
// ones.
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_google_cse(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
