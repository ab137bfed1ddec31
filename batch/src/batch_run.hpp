#pragma once
// One batch run: collect, filter by the processed set, enrich, write, and save the results.
#include "leadgen/config/app_config.hpp"
#include "stop_signal.hpp"

namespace kovanta::batch {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitConfigError = 2;

// Returns kExitOk after a normal end or a stop request, kExitConfigError for an unsupported
// search provider (found before anything is fetched, so nothing is paid for or written).
// Unexpected errors of the lead loop propagate, after the results so far have been written.
int run_batch(const leadgen::AppConfig& config, const StopSignal& stop);

}  // namespace kovanta::batch
