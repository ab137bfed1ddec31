/*
 * Converts a time point to local calendar fields with localtime_r, which fills the caller's tm
 * instead of shared storage.
 */
#include "platform/local_time.hpp"

namespace platform {

std::tm local_tm(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace platform
