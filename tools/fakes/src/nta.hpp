#pragma once
// Double of the corporate-number registry Web-API, version 4, difference endpoint
// (KOVANTA_NTA_URL = the fakes' base URL):
//
//   GET /4/diff?id=&from=YYYY-MM-DD&to=YYYY-MM-DD&type=12&address=&kind=&divide=(1)
//       → XML (UTF-8): <corporations> lastUpdateDate, count, divideNumber, divideSize, then one
//         <corporation> per record with the registry's 30 elements in their order
//
// `id` must equal config nta.app_id ("test-nta-id"); a missing or other id answers 403. The
// registry's parameter rules answer 400 with a plain-text reason: a date that is not YYYY-MM-DD or
// lies before 2015-12-01, `from` after `to`, a range longer than 50 days (both ends counted), a
// `type` other than "12" (the only reply form served here), an `address` that is not 2 or 5
// digits, a `kind` outside 01-04, a `divide` outside 1-99999.
//
// Records come from config nta.corporations, a list of objects keyed by element name
// ({"corporateNumber", "name", "process", "updateDate", "prefectureCode", ...}); elements left out
// are empty, except correct "0", kind "301", latest "1", hihyoji "0", and updateDate, which is the
// request's `to` (so such a record is in every range). A record is listed when its updateDate lies
// in the range, its prefectureCode (and cityCode, for a 5-digit address) matches `address` (a
// record without prefectureCode matches any), and its kind is of a requested kind group.
// Pages hold config nta.page_size records (2000, as the registry); a `divide` past the last page
// is an empty page.
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_nta(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
