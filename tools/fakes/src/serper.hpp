#pragma once
// Double of the Serper web-search service (KOVANTA_SERPER_URL = the fakes' base URL):
//
//   POST /search    {"q", "gl", "hl", "num" (10), "page" (1)}
//                   → {"searchParameters", "organic", "credits"}
//   POST /places    {"q", "gl", "hl", "page" (1)}
//                   → {"searchParameters", "places", "credits"}
//   POST /news      {"q", "gl", "hl", "tbs", "num" (10), "page" (1)}
//                   → {"searchParameters", "news", "credits"}
//   GET  /account   → {"balance", "rateLimit"}
//
// Every call needs the header X-API-KEY = config serper.api_key ("test-serper-key"); any other
// key answers 403 {"message": "Unauthorized.", "statusCode": 403}, as the service does.
// Results come from config serper.{search,places,news}[query] (or ["*"]): a list of items, or a
// count of generated ones. Pages hold `num` items (places: 10). A call costs 1 credit, 2 when
// `num` is above 10 (config serper.credits overrides the reported figure); the balance starts at
// serper.balance (2500) and, once it cannot pay for a call, the call answers
// 400 {"message": "Not enough credits", "statusCode": 400}. Spent credits are kept until reset.
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_serper(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
