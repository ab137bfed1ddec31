/*
 * Maps HTTP requests on the snapshot and the everyday records to service functions. A handler with
 * a body reads its fields through BodyReader, calls finish() and then passes the values to the
 * service, which does the work on ctx. The change is committed before the answer is written, and
 * the answer is a view of the record, a count or the deleted id. The snapshot route commits
 * nothing and may answer 304 instead of a body.
 */
#include "app/routers/core.hpp"

#include "app/http/body_reader.hpp"
#include "app/http/responses.hpp"
#include "app/routers/route_support.hpp"
#include "app/services/records/calls_and_notes.hpp"
#include "app/services/records/companies.hpp"
#include "app/services/records/contacts.hpp"
#include "app/services/records/messages.hpp"
#include "app/services/records/suppressions.hpp"
#include "app/views/bootstrap.hpp"
#include "app/views/record_views.hpp"

namespace kovanta {

namespace {

// These texts are both what a request must send and what add_suppression receives, so changing an
// entry changes the accepted input and the value passed on.
const std::vector<std::string> kSuppressionKinds = {"メールアドレス", "ドメイン", "企業",
                                                    "電話番号"};
const std::vector<std::string> kSuppressionReasons = {"営業お断り表記", "配信停止リンク",
                                                      "電話で拒否", "架電NG", "手動登録"};

// The deleted record can no longer be shown as a view, so its id is sent back. The commit comes
// first: if it throws, no success answer has been written.
void commit_and_answer_deleted(Ctx& ctx, httplib::Response& res, const char* key,
                               const std::string& value) {
    ctx.db.commit();
    send_field(res, key, value);
}

// Shared by adding and updating, so both take the same fields. A field left out becomes empty
// text. On an update, therefore, an omitted phone reaches the service as "" and cannot be told
// from one cleared on purpose. It also calls finish(), so callers must not read further fields
// afterwards.
ContactIn read_contact(BodyReader& body) {
    ContactIn in{body.text("name", ""),  body.text("department", ""), body.text("title", ""),
                 body.text("phone", ""), body.text("email", ""),      body.text("note", "")};
    body.finish();
    return in;
}

}  // namespace

// The snapshot handler keeps a reference to app, so app must outlive the router. The other
// handlers capture nothing and work from ctx and the request.
void mount_core(Router& router, const AppContext& app) {
    router.get(
        "/api/bootstrap", [&app](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
            // The tag must be read before the snapshot is built. If another commit falls in
            // between, the caller gets newer data under an older tag, and its next request merely
            // rebuilds. In the opposite order, old data could carry the new tag, and later 304
            // answers would keep the caller on it.
            const std::string tag = snapshot_tag(ctx.db.db().getFilename());
            res.set_header("ETag", tag);
            // With no-store, HTTP caches keep no copy, so the caller holds the snapshot and its
            // tag itself and sends the tag back in If-None-Match.
            res.set_header("Cache-Control", "no-store");
            if (req.get_header_value("If-None-Match") == tag) {
                res.status = 304;  // nothing committed since the caller's copy: no rebuilding
                return;
            }
            // The access check's reads began a transaction before the tag was read; a fresh one
            // makes the snapshot at least as new as its tag.
            ctx.db.rollback();
            send_json(res, bootstrap_snapshot(ctx, app));
        });

    router.patch("/api/companies/([0-9a-zA-Z_-]+)",
                 [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                     BodyReader body(req.body);
                     CompanyPatch patch;
                     // The optional readers keep a field that was left out apart from one sent
                     // with an empty value, so a patch can name just the fields it means to
                     // change.
                     patch.status = body.optional_text("status");
                     patch.owner = body.optional_text("owner");
                     patch.tags = body.optional_text_list("tags");
                     // Clearing a refusal has to be asked for: when the field is absent the flag
                     // is false.
                     patch.clear_sales_refusal = body.boolean("clearSalesRefusal", false);
                     patch.reason = body.text("reason", "");
                     patch.unsubscribed = body.optional_boolean("unsubscribed");
                     body.finish();
                     patch_company(ctx, path_arg(req), patch);
                     commit_and_answer(ctx, res, ViewKind::kCompany, path_arg(req));
                 });

    // The other POST patterns for companies require a further segment after the id, such as
    // /calls, so none of them matches this path.
    router.post("/api/companies/bulk",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    // The nullopt means that ids has no default, whereas status and owner may each
                    // be left out.
                    const auto ids = body.text_list("ids", std::nullopt);
                    const auto status = body.optional_text("status");
                    const auto owner = body.optional_text("owner");
                    body.finish();
                    // One commit follows the whole batch, and the answer carries the number that
                    // bulk_update returned instead of record views.
                    const int updated = bulk_update(ctx, ids, status, owner);
                    ctx.db.commit();
                    send_field(res, "updated", updated);
                });

    router.post("/api/companies/([0-9a-zA-Z_-]+)/calls",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    // Only result has no default. The other fields become empty text when absent,
                    // so a call without a next date arrives with nextAt as "".
                    CallIn call{body.text("phone", ""), body.text("result"), body.text("note", ""),
                                body.text("nextAt", "")};
                    body.finish();
                    // The path holds the company's id, while the answer shows the new call under
                    // the id returned here.
                    const auto id = log_call(ctx, path_arg(req), call);
                    commit_and_answer(ctx, res, ViewKind::kCall, id);
                });

    router.post("/api/companies/([0-9a-zA-Z_-]+)/notes",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    const auto detail = body.text("detail");
                    body.finish();
                    const auto id = add_note(ctx, path_arg(req), detail);
                    commit_and_answer(ctx, res, ViewKind::kActivity, id);
                });

    router.post("/api/companies/([0-9a-zA-Z_-]+)/contacts",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    // read_contact runs while the arguments are evaluated, so the body is read and
                    // finished before add_contact starts.
                    const auto id = add_contact(ctx, path_arg(req), read_contact(body));
                    commit_and_answer(ctx, res, ViewKind::kContact, id);
                });

    router.put("/api/contacts/([0-9a-zA-Z_-]+)",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   BodyReader body(req.body);
                   update_contact(ctx, path_arg(req), read_contact(body));
                   commit_and_answer(ctx, res, ViewKind::kContact, path_arg(req));
               });

    router.del("/api/contacts/([0-9a-zA-Z_-]+)",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   delete_contact(ctx, path_arg(req));
                   commit_and_answer_deleted(ctx, res, "deleted", path_arg(req));
               });

    router.patch("/api/messages/([0-9a-zA-Z_-]+)",
                 [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                     BodyReader body(req.body);
                     // Neither text has a default, so an edit sends subject and body together even
                     // when one is unchanged.
                     const auto subject = body.text("subject");
                     const auto text = body.text("body");
                     body.finish();
                     edit_message(ctx, path_arg(req), subject, text);
                     commit_and_answer(ctx, res, ViewKind::kMessage, path_arg(req));
                 });

    router.post("/api/messages/([0-9a-zA-Z_-]+)/approve",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    // The time is passed on as text without being parsed here; its interpretation
                    // is left to approve_message.
                    const auto scheduled_at = body.text("scheduledAt");
                    body.finish();
                    approve_message(ctx, path_arg(req), scheduled_at);
                    commit_and_answer(ctx, res, ViewKind::kMessage, path_arg(req));
                });

    router.post("/api/messages/([0-9a-zA-Z_-]+)/resend",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    const auto scheduled_at = body.text("scheduledAt");
                    body.finish();
                    // Takes the same scheduledAt field as approval but goes through its own
                    // service function, so a change to one path does not reach the other.
                    resend_message(ctx, path_arg(req), scheduled_at);
                    commit_and_answer(ctx, res, ViewKind::kMessage, path_arg(req));
                });

    router.post("/api/messages/([0-9a-zA-Z_-]+)/cancel",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    // Cancelling needs no input beyond the id, so a body sent along is ignored.
                    cancel_message(ctx, path_arg(req));
                    commit_and_answer(ctx, res, ViewKind::kMessage, path_arg(req));
                });

    router.post("/api/messages/([0-9a-zA-Z_-]+)/form-sent",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    record_form_sent(ctx, path_arg(req));
                    commit_and_answer(ctx, res, ViewKind::kMessage, path_arg(req));
                });

    router.post("/api/suppressions",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    // choice() is given the allowed list, so kind and reason are tied to the texts
                    // at the top, while value is free text at this point.
                    const auto kind = body.choice("kind", kSuppressionKinds);
                    const auto value = body.text("value");
                    const auto reason = body.choice("reason", kSuppressionReasons);
                    body.finish();
                    const auto id = add_suppression(ctx, kind, value, reason);
                    commit_and_answer(ctx, res, ViewKind::kSuppression, id);
                });

    router.del("/api/suppressions/([0-9a-zA-Z_-]+)",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   remove_suppression(ctx, path_arg(req));
                   commit_and_answer_deleted(ctx, res, "deleted", path_arg(req));
               });
}

}  // namespace kovanta
