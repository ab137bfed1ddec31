/*
 * Writes two small JSON answers straight into a buffer, one describing the server and one showing
 * that it responds. Neither handler receives a Ctx, so they work without a signed-in user or a
 * unit of work.
 */
#include "app/routers/meta.hpp"

#include "app/config/version.hpp"
#include "app/db/stamps.hpp"
#include "app/http/responses.hpp"

namespace kovanta {

// The settings are held by reference and read on each request, so they must outlive the router.
void mount_meta(Router& router, const Settings& settings) {
    router.get_public("/api/meta", [&settings](const httplib::Request&, httplib::Response& res) {
        rapidjson::StringBuffer buffer;
        JsonWriter w(buffer);
        w.StartObject();
        w.Key("app");
        w.String(kAppName);
        w.Key("version");
        w.String(kServerVersion);
        w.Key("unsubscribeMode");
        write_string(w, settings.unsubscribe_mode);
        w.EndObject();
        send_json(res, buffer);
    });
    router.get_public("/api/health", [](const httplib::Request&, httplib::Response& res) {
        rapidjson::StringBuffer buffer;
        JsonWriter w(buffer);
        w.StartObject();
        w.Key("ok");
        w.Bool(true);
        w.Key("date");
        write_string(w, today_str());
        w.EndObject();
        send_json(res, buffer);
    });
}

}  // namespace kovanta
