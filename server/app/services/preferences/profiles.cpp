/*
 * Creates and replaces a tenant's proposal profiles. Both ways copy the input through apply, write
 * the row and log the change under the acting user's name. Creating sets the id and the tenant
 * itself; editing looks the row up by tenant and id, so a profile of another tenant counts as not
 * found.
 */
#include "app/services/preferences/profiles.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/records/service_profile.hpp"
#include "app/db/stamps.hpp"
#include "app/errors/api_error.hpp"
#include "app/services/preferences/tenant_settings.hpp"

namespace kovanta {

namespace {

// Leaves id and tenant_id alone. A field added to ProfileIn must be copied here too, or neither
// creating nor editing would store it.
void apply(db::ServiceProfile& profile, const ProfileIn& in) {
    profile.name = in.name;
    profile.service_name = in.service_name;
    profile.target = in.target;
    profile.strengths = in.strengths;
    profile.cta = in.cta;
    profile.tone = in.tone;
    profile.signature = in.signature;
    profile.active = in.active;
}

}  // namespace

std::string create_profile(Ctx& ctx, const ProfileIn& in) {
    db::ServiceProfile profile;
    profile.id = new_id();
    profile.tenant_id = ctx.tenant.id;
    apply(profile, in);
    db::insert_profile(ctx.db.db(), profile);
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, kSettingsActivity,
                 "提案内容「" + in.name + "」を登録", ctx.user.name);
    return profile.id;
}

void edit_profile(Ctx& ctx, const std::string& profile_id, const ProfileIn& in) {
    auto profile = db::find_profile(ctx.db.db(), ctx.tenant.id, profile_id);
    if (!profile) throw ApiError(404, "見つかりません");
    apply(*profile, in);
    db::update_profile(ctx.db.db(), *profile);
    // The entry carries the new name: renaming A to B logs B.
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, kSettingsActivity,
                 "提案内容「" + in.name + "」を更新", ctx.user.name);
}

}  // namespace kovanta
