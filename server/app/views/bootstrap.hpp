#pragma once
// The snapshot of all data of the account that the interface loads after every change.
// Companies and their contacts take one query each; the aggregates are grouped queries.
#include <rapidjson/stringbuffer.h>

#include <memory>

#include "app/access/ctx.hpp"
#include "app/app_context.hpp"
#include "app/db/stamps.hpp"

namespace kovanta {

inline constexpr int kSnapshotActivities = 1000;
inline constexpr int kSnapshotJobs = 50;

// The JSON text, in the buffer it was written into (tens of megabytes for a large account: it is
// served from there, not copied).
std::shared_ptr<rapidjson::StringBuffer> bootstrap_snapshot(Ctx& ctx, const AppContext& app,
                                                            Clock::time_point now = Clock::now());

}  // namespace kovanta
