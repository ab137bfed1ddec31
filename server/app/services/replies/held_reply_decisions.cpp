/*
 * Turns the user's verdict on a held reply into database changes within the request's unit of
 * work. Both decisions load the row first, so an unknown id throws before anything is written,
 * then delete it, which lifts the hold, and log under the user's name. Stopping also lists the
 * addresses.
 */
#include "app/services/replies/held_reply_decisions.hpp"

#include <vector>

#include "app/access/activity_log.hpp"
#include "app/db/records/company.hpp"
#include "app/db/records/held_reply.hpp"
#include "app/errors/api_error.hpp"
#include "app/services/replies/apply_reply.hpp"

namespace kovanta::replies {

namespace {

db::HeldReply held_or_404(Ctx& ctx, const std::string& id) {
    auto held = db::find_held_reply(ctx.db.db(), ctx.tenant.id, id);
    if (!held) throw ApiError(404, kHeldReplyMissing);
    return *held;
}

// The activity goes on the company while it exists.
std::optional<std::string> company_of(Ctx& ctx, const db::HeldReply& held) {
    // An empty id or a company no longer found gives nullopt, so the activity is still logged,
    // only without a company.
    if (held.company_id.empty() || !db::find_company(ctx.db.db(), ctx.tenant.id, held.company_id)) {
        return std::nullopt;
    }
    return held.company_id;
}

}  // namespace

void stop_after_reply(Ctx& ctx, const std::string& held_id) {
    const auto held = held_or_404(ctx, held_id);
    std::vector<std::string> addresses{held.address};
    // When the recipient itself answered, the address is passed once, so the activity does not
    // name it twice.
    if (!held.from_address.empty() && held.from_address != held.address) {
        addresses.push_back(held.from_address);
    }
    const auto listed = suppress_for_reply(ctx.db, ctx.tenant.id, addresses, ctx.user.name);
    // held is a copy, so its fields stay readable for the activity after the row is deleted.
    db::delete_held_reply(ctx.db.db(), ctx.tenant.id, held.id);
    log_activity(ctx.db, ctx.tenant.id, company_of(ctx, held), "配信停止",
                 held.from_address + " からの返信を確認し " + listed + " を配信停止に登録",
                 ctx.user.name);
}

void continue_after_reply(Ctx& ctx, const std::string& held_id) {
    const auto held = held_or_404(ctx, held_id);
    db::delete_held_reply(ctx.db.db(), ctx.tenant.id, held.id);
    log_activity(ctx.db, ctx.tenant.id, company_of(ctx, held), "警告解除",
                 held.from_address + " からの返信を確認し、配信停止の依頼ではないとして送信を再開",
                 ctx.user.name);
}

}  // namespace kovanta::replies
