#include "app/views/bootstrap.hpp"

#include "app/access/rules.hpp"
#include "app/views/record_views.hpp"

namespace kovanta {

std::string bootstrap_snapshot(Ctx& ctx, const Settings& settings) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    const auto& tenant = ctx.tenant;
    w.StartObject();
    w.Key("me");
    user_out(w, ctx.user);
    w.Key("tenant");
    w.StartObject();
    w.Key("name");
    write_string(w, tenant.name);
    w.Key("address");
    write_string(w, tenant.address);
    w.Key("phone");
    write_string(w, tenant.phone);
    w.Key("email");
    write_string(w, tenant.email);
    w.EndObject();
    w.Key("setupDone");
    w.Bool(tenant.setup_done);
    w.Key("unsubscribeMode");
    write_string(w, settings.unsubscribe_mode);
    w.Key("users");
    w.StartArray();
    for (const auto& user : db::list_users(ctx.db.db(), tenant.id)) user_out(w, user);
    w.EndArray();
    w.Key("rules");
    write_raw(w, rules_of(tenant));
    w.Key("budget");
    write_raw(w, budget_of(tenant));
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace kovanta
