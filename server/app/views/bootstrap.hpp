#pragma once
// The snapshot of all data of the account that the interface loads after every change.
// Companies and their contacts take one query each; the aggregates are grouped queries.
#include <rapidjson/stringbuffer.h>

#include <memory>
#include <string>

#include "app/access/ctx.hpp"
#include "app/context/app_context.hpp"
#include "app/db/stamps.hpp"

namespace kovanta {

inline constexpr int kSnapshotActivities = 1000;
inline constexpr int kSnapshotJobs = 50;

// The JSON text, in the buffer it was written into (tens of megabytes for a large account: it is
// served from there, not copied).
std::shared_ptr<rapidjson::StringBuffer> bootstrap_snapshot(Ctx& ctx, const AppContext& app,
                                                            Clock::time_point now = Clock::now());

// The entity tag of the snapshot as of now: it changes whenever any connection has committed to
// the database file since the last call, with the minute (the 7-day activity window moves) and
// with each start of the process. Read it before the snapshot's own transaction begins, so the
// snapshot is never older than its tag. Thread-safe (one watching connection behind a mutex).
std::string snapshot_tag(const std::string& database_file, Clock::time_point now = Clock::now());

}  // namespace kovanta
