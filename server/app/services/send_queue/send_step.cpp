/*
 * Builds the worker's send step by joining a SendQueue to the real mail sender.
 */
#include "app/services/send_queue/send_step.hpp"

#include <memory>

#include "app/services/send_queue/send_queue.hpp"

namespace kovanta {

std::function<void(db::UnitOfWork&)> make_send_step(bool dry_run, const SecretBox& secrets,
                                                    std::chrono::seconds stall_timeout) {
    SendQueueOptions options;
    options.dry_run = dry_run;
    // The secrets are held by reference, so they must live as long as the step.
    options.sender = [&secrets, stall_timeout](db::UnitOfWork& uow, const db::Tenant& tenant,
                                               const std::string& to, const std::string& subject,
                                               const std::string& body,
                                               const std::string& message_id) {
        send_message(uow, secrets, tenant, to, subject, body, stall_timeout, message_id);
    };
    // Shared because a std::function can be copied: all copies then use one next-send map, and a
    // tenant's pause holds across calls.
    auto queue = std::make_shared<SendQueue>(std::move(options));
    return [queue](db::UnitOfWork& uow) { queue->process_send_queue(uow); };
}

}  // namespace kovanta
