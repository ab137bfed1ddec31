#pragma once
// Generic endpoints for testing an HTTP client against a real server:
//
//   ANY /test/echo                     200, JSON {method, path, query, headers, body}
//   GET /test/status/<code>            that status, body "status <code>"
//   GET /test/redirect/<n>             302 to /test/redirect/<n-1>; /test/redirect/0 echoes
//   GET /test/cookie/set?name=&value=&next=
//                                      302 with Set-Cookie name=value (Path=/) to `next`
//                                      (default /test/cookie/require?name=..&value=..)
//   GET /test/cookie/require?name=&value=
//                                      200 "cookie ok" when the request carries that cookie,
//                                      else 403 "cookie missing"
//   GET /test/delay?ms=<n>             waits n milliseconds, then 200 "done"
//   GET /test/connection               200, JSON {"remote_port": n} (tells kept-alive connections
//                                      apart)
#include <httplib.h>

namespace fakes {

void mount_test_endpoints(httplib::Server& server);

}  // namespace fakes
