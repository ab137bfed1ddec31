/*
 * Serves the mail actions that a user starts by hand: checking for bounces, ending a send pause,
 * running the mailbox test and deciding on a held reply. The bounce check and the sending half of
 * the test first require that the tenant sends through SMTP and otherwise answer 400. The resume
 * and reply routes commit here before they answer; the mailbox routes hand ctx.db to their service
 * and send back what it returns.
 */
#include "app/routers/mail.hpp"

#include "app/errors/api_error.hpp"
#include "app/http/responses.hpp"
#include "app/routers/route_support.hpp"
#include "app/services/bounces/bounce_check.hpp"
#include "app/services/mail/mail_error.hpp"
#include "app/services/mail_test/mailbox_round_trip.hpp"
#include "app/services/replies/held_reply_decisions.hpp"
#include "app/services/send_queue/circuit_breaker.hpp"
#include "app/views/send_pause_view.hpp"

namespace kovanta {

namespace {

// SMTP is the default: options that are not an object, a missing sendVia and a sendVia that is not
// text all count as SMTP. Only a text other than "smtp" gives false.
bool sends_through_smtp(const db::Tenant& tenant) {
    if (!tenant.options.is_object()) return true;
    const auto via = tenant.options.find("sendVia");
    return via == tenant.options.end() || !via->is_string() || via->get<std::string>() == "smtp";
}

}  // namespace

// The handlers keep a reference to app.secrets, so app must outlive the router. The IMAP factory
// is made once at mounting, with the timeouts set at that moment, and reused by later requests.
void mount_mail(Router& router, const AppContext& app) {
    // Runs within the request, also in dry-run mode and regardless of the worker's spacing.
    router.post(
        "/api/bounces/check",
        [&box = app.secrets, open = mail::imap_factory({app.settings.mail_stall_timeout,
                                                        app.settings.imap_command_deadline})](
            Ctx& ctx, const httplib::Request&, httplib::Response& res) {
            // Checked first, so a tenant with another way of sending is refused before
            // check_tenant is called.
            if (!sends_through_smtp(ctx.tenant)) {
                throw ApiError(400,
                               "返送メールの自動確認は SMTP で送信している場合のみ利用できます");
            }
            const auto state = bounces::check_tenant(ctx.db, box, ctx.tenant.id, open);
            send_value(res, state);
        });

    // Ends a pause of the circuit breaker; answers the pause state as it is now (null).
    router.post("/api/send-queue/resume",
                [](Ctx& ctx, const httplib::Request&, httplib::Response& res) {
                    breaker::resume(ctx.db, ctx.tenant.id, ctx.user.name, local_now());
                    // Committed before the state is read, so the answer reflects the pause as
                    // stored.
                    ctx.db.commit();
                    send_json(res, send_pause_answer(ctx.db.db(), ctx.tenant.id));
                    ctx.db.commit();  // the read above opened a transaction of its own
                });

    router.post("/api/mail-test", [&box = app.secrets](Ctx& ctx, const httplib::Request&,
                                                       httplib::Response& res) {
        if (!sends_through_smtp(ctx.tenant)) {
            throw ApiError(400, "送受信テストは SMTP で送信している場合のみ利用できます");
        }
        // Only a MailError becomes a 400 with its own text for the user; other exceptions pass
        // through unchanged.
        try {
            send_value(res, send_test(ctx.db, box, ctx.tenant, ctx.user.name));
        } catch (const mail::MailError& e) {
            throw ApiError(400, e.what());
        }
    });

    // The user's decision on a reply held for confirmation; answers {"decided": id}.
    router.post("/api/replies/([0-9a-zA-Z_-]+)/stop",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    // The decision is committed before the answer. The id sent back is the
                    // reply's, taken from the path.
                    replies::stop_after_reply(ctx, path_arg(req));
                    ctx.db.commit();
                    send_field(res, "decided", path_arg(req));
                });
    router.post("/api/replies/([0-9a-zA-Z_-]+)/continue",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    replies::continue_after_reply(ctx, path_arg(req));
                    ctx.db.commit();
                    send_field(res, "decided", path_arg(req));
                });

    router.post("/api/mail-test/check",
                [&box = app.secrets](Ctx& ctx, const httplib::Request&, httplib::Response& res) {
                    // Needs only the tenant's id, whereas sending the test takes the whole tenant
                    // and the user's name.
                    send_value(res, check_test(ctx.db, box, ctx.tenant.id));
                });
}

}  // namespace kovanta
