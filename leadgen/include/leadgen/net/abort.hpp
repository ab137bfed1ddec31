#pragma once
// For a process that is ending: every outbound transfer in progress, and every one begun after,
// ends at once as a failure that is not retried, so no caller waits for a slow site or model.
// Cannot be undone. Safe from any thread.
namespace leadgen {

void abort_outbound_calls();
bool outbound_calls_aborted();

}  // namespace leadgen
