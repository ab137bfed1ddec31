#pragma once
// GMime must be initialised once per process before any use; every user calls this first.
// Thread-safe.
namespace kovanta::mail {

void ensure_gmime();

}  // namespace kovanta::mail
