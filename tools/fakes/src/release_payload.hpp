#pragma once
// The download half of the release server double: the update file the offer's `url` points at.
//
//   GET /releases/{name}  → 200 application/gzip with Content-Length, the bytes of
//                           config.release.payload_file (read at each request) or of
//                           config.release.payload (text); 404 when neither is set.
//
// Faults, for the updater's tests: `truncate_after` (n) announces the whole length but closes the
// connection after n bytes; `stall_after` (n) sends n bytes and then nothing more, holding the
// connection for up to `stall_ms` (60000) before closing it.
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_release_payload(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
