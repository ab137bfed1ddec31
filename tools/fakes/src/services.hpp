#pragma once
// The doubles of the outside services. Each lives in src/<service>.{hpp,cpp} and exposes
// `void mount_<service>(httplib::Server&, Scenario&)`; mount_services calls every one of them.
//
// Rules for a double: register routes on `server` only (never a pre-routing handler or logger,
// which the scripting layer owns); keep mutable state behind its own mutex and clear it in a hook
// passed to Scenario::on_reset; read per-test settings from Scenario::config(). Scripted answers
// for the same path always win: a double never sees a request that claimed one.
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_services(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
