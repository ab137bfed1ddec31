/*
 * Runs both ends of a provider sign-in. The start route belongs to a known user and returns the
 * address to open; the callback is public and has no Ctx, so it hands the query, the secret key
 * and the pool to finish_sign_in and shows the result as a page.
 */
#include "app/routers/oauth.hpp"

#include <ctime>
#include <memory>

#include "app/errors/api_error.hpp"
#include "app/http/responses.hpp"
#include "app/routers/route_support.hpp"
#include "app/services/oauth/sign_in_flow.hpp"
#include "app/views/sign_in_result_page.hpp"

namespace kovanta {

namespace {

oauth::Provider provider_or_404(const std::string& key) {
    auto provider = oauth::provider(key);
    if (!provider) throw ApiError(404, oauth::kUnknownProvider);
    return *provider;
}

void send_page(httplib::Response& res, const oauth::ResultPage& page) {
    // The address held the code and the state: no other site learns it, no cache keeps it.
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    // Blocks scripts, images and other loads; only inline styles are allowed, so the page must
    // carry its styling itself.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    send_body(res, sign_in_result_page(page.title, page.text), "text/html; charset=utf-8");
}

}  // namespace

void mount_oauth(Router& router, const AppContext& app) {
    router.get(
        "/api/oauth/([0-9a-zA-Z_-]+)/start",
        [&settings = app.settings](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
            const auto provider = provider_or_404(path_arg(req));
            // The address goes back as a JSON field instead of a redirect, so the caller opens it.
            const auto url =
                oauth::start_sign_in(provider, settings.local_base_url, settings.secret_key,
                                     ctx.tenant.id, ctx.user.id, std::time(nullptr));
            send_field(res, "url", url);
        });

    // One object serves all callbacks, since one made per request would forget states spent
    // earlier. The handler's shared pointer keeps it alive; it starts empty at each mounting.
    auto spent = std::make_shared<oauth::SpentStates>();
    router.get_public("/oauth/([0-9a-zA-Z_-]+)/callback", [&app, spent](const httplib::Request& req,
                                                                        httplib::Response& res) {
        const auto provider = provider_or_404(path_arg(req));
        const oauth::SignInServices services{app.settings.local_base_url, app.settings.secret_key,
                                             app.secrets, app.pool, *spent};
        // A missing parameter is read as empty text, so a callback carrying only error arrives
        // with an empty code.
        const oauth::CallbackQuery query{req.get_param_value("code"), req.get_param_value("state"),
                                         req.get_param_value("error")};
        send_page(res, oauth::finish_sign_in(services, provider, query, std::time(nullptr)));
    });
}

}  // namespace kovanta
