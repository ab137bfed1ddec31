#include "app/routers/core.hpp"

#include "app/http/responses.hpp"
#include "app/views/bootstrap.hpp"

namespace kovanta {

void mount_core(Router& router, const Settings& settings) {
    router.get("/api/bootstrap",
               [&settings](Ctx& ctx, const httplib::Request&, httplib::Response& res) {
                   send_json(res, bootstrap_snapshot(ctx, settings));
               });
}

}  // namespace kovanta
