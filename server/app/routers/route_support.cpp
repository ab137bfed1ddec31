#include "app/routers/route_support.hpp"

#include "app/http/responses.hpp"

namespace kovanta {

std::string path_arg(const httplib::Request& req) {
    return req.matches.size() > 1 ? req.matches[1].str() : std::string();
}

void commit_and_answer(Ctx& ctx, httplib::Response& res, ViewKind kind, const std::string& id) {
    ctx.db.commit();
    send_json(res, record_view(ctx.db.db(), kind, ctx.tenant.id, id));
    ctx.db.commit();  // the read above opened a transaction of its own
}

}  // namespace kovanta
