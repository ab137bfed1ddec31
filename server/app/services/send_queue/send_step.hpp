#pragma once
// The worker's send step: one SendQueue for the life of the worker, sending the real way.
#include <chrono>
#include <functional>

#include "app/crypto/secrets.hpp"
#include "app/db/unit_of_work.hpp"

namespace kovanta {

// `secrets` must outlive the returned step. `stall_timeout`: how long an SMTP transfer may go
// without moving a byte before the mail fails.
std::function<void(db::UnitOfWork&)> make_send_step(bool dry_run, const SecretBox& secrets,
                                                    std::chrono::seconds stall_timeout);

}  // namespace kovanta
