/*
 * Hands out one logger per name, creating it on first request with the default logger's sinks and
 * level.
 */
#include "leadgen/log/logger.hpp"

#include <spdlog/spdlog.h>

#include <mutex>

namespace leadgen {

std::shared_ptr<spdlog::logger> get_logger(const std::string& name) {
    // spdlog's registry is thread-safe, but get-then-register is not atomic.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (auto existing = spdlog::get(name)) return existing;
    auto base = spdlog::default_logger();
    auto logger =
        std::make_shared<spdlog::logger>(name, base->sinks().begin(), base->sinks().end());
    // The level is copied at creation only; a later call for the same name returns above.
    logger->set_level(base->level());
    spdlog::register_logger(logger);
    return logger;
}

}  // namespace leadgen
