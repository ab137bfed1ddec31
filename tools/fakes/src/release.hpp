#pragma once
// Double of the shell's release server (KOVANTA_RELEASE_URL = the fakes' base URL):
//
//   GET /api/updates/{target}/{arch}/{current_version}
//       → 204 without body when there is nothing newer for that platform;
//         200 {"version", "notes", "pub_date", "url", "signature"} when there is;
//         400 when current_version is not a version (MAJOR[.MINOR[.PATCH]][-PRE], "v" allowed)
//
// Config release: version (the offered one; none means no update), notes, pub_date, url,
// signature, and platforms ({"windows-x86_64": {"url", "signature"}}): when `platforms` is given,
// only the platforms it names get the offer, with their own url and signature.
// Versions compare by number, and a pre-release sorts before its release.
// The update file itself is served by release_payload.hpp (GET /releases/{name}).
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_release(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
