/*
 * Turns the JSON bodies of the settings requests into plain input structs, hands them to the
 * preference services and answers with what was stored. The read_ functions pull their fields
 * through a BodyReader and end with finish(), so a body has been read completely before its
 * service is called. Writes go through the unit of work in Ctx, and a handler commits before it
 * sends its answer. Profile and credential handlers read the record again for the answer, while
 * the settings handlers format the value their save function returned.
 */
#include "app/routers/settings.hpp"

#include <limits>

#include "app/http/body_reader.hpp"
#include "app/http/responses.hpp"
#include "app/routers/route_support.hpp"
#include "app/services/preferences/credential_settings.hpp"
#include "app/services/preferences/profiles.hpp"
#include "app/services/preferences/tenant_settings.hpp"
#include "app/views/record_views.hpp"
#include "app/views/service_views.hpp"
#include "app/views/settings_views.hpp"

namespace kovanta {

namespace {

// Fills the upper end of an IntRange for the two interval fields, which are bounded only from
// below.
constexpr long long kNoUpperLimit = std::numeric_limits<long long>::max();

// The braces evaluate their entries from left to right and must follow the member order of
// ProfileIn. Name, serviceName and strengths are read without a fallback; the others have one,
// such as true for active.
ProfileIn read_profile(BodyReader& body) {
    ProfileIn in{body.text("name"),           body.text("serviceName"),    body.text("target", ""),
                 body.text_list("strengths"), body.text("cta", ""),        body.text("tone", ""),
                 body.text("signature", ""),  body.boolean("active", true)};
    body.finish();
    return in;
}

// The mail account as sent: fields in the order received, non-ASCII unescaped.
std::optional<std::string> smtp_text(BodyReader& body, const std::string& raw) {
    // Null is sorted out here because is_object() below would otherwise report it as a wrong type.
    if (!body.has("smtp") || body.json()["smtp"].is_null()) return std::nullopt;
    if (!body.json()["smtp"].is_object()) {
        body.add_problem("smtp", "オブジェクトで指定してください", "dict_type");
        return std::nullopt;
    }
    // The raw body is parsed a second time because ordered_json keeps the keys as they came, where
    // nlohmann::json sorts them: user before host stays that way.
    const auto ordered = nlohmann::ordered_json::parse(raw)["smtp"];
    // An empty object counts as no account, the same as an absent field.
    if (ordered.empty()) return std::nullopt;
    // Indent -1 gives one compact line, false keeps Japanese text as UTF-8, and the replace
    // handler substitutes invalid bytes where the default one would throw.
    return ordered.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Takes the raw body beside the reader because smtp_text needs the original key order. An absent
// value becomes the empty string and an absent pending becomes false, so the service cannot tell
// absent from empty.
CredentialIn read_credential(BodyReader& body, const std::string& raw) {
    CredentialIn in;
    in.value = body.optional_text("value").value_or("");
    in.smtp = smtp_text(body, raw);
    in.pending = body.optional_boolean("pending").value_or(false);
    body.finish();
    return in;
}

// Every field has a default, so an empty object still yields a full set of rules: approval on,
// weekdays only, 9 to 18, 8 an hour and 40 a day.
RulesIn read_rules(BodyReader& body) {
    RulesIn in;
    in.approval_required = body.boolean("approvalRequired", true);
    in.weekdays_only = body.boolean("weekdaysOnly", true);
    in.start_hour = body.integer("startHour", 9, IntRange{0, 23});
    // The end reaches 24 while the start stops at 23, so a whole day can be given as 0 to 24.
    in.end_hour = body.integer("endHour", 18, IntRange{1, 24});
    in.per_hour = body.integer("perHour", 8, IntRange{1, 200});
    in.per_day = body.integer("perDay", 40, IntRange{1, 2000});
    in.min_interval_sec = body.integer("minIntervalSec", 120, IntRange{0, kNoUpperLimit});
    in.max_interval_sec = body.integer("maxIntervalSec", 600, IntRange{0, kNoUpperLimit});
    in.skip_holidays = body.boolean("skipHolidays", false);
    body.finish();
    return in;
}

BudgetIn read_budget(BodyReader& body) {
    BudgetIn in;
    // The 1000 only feeds the check below; when the field is absent, monthly_jpy keeps the initial
    // value BudgetIn gives it.
    const double yen = body.number("monthlyJpy", 1000);
    // Checked by hand because number() is given no range, and added before finish(), the last call
    // on the reader. 0 passes, -1 is reported.
    if (yen < 0) body.add_problem("monthlyJpy", "0 以上で指定してください", "greater_than_equal");
    // Assigned from the JSON value and not from yen; the type test keeps a string or null from
    // being converted.
    if (body.has("monthlyJpy") && body.json()["monthlyJpy"].is_number()) {
        in.monthly_jpy = body.json()["monthlyJpy"];
    }
    in.alert_percent = body.integer("alertPercent", 80, IntRange{1, 100});
    in.stop_at_limit = body.boolean("stopAtLimit", false);
    body.finish();
    return in;
}

CompanyIn read_company(BodyReader& body) {
    CompanyIn in{body.text("name"),      body.text("address", ""),
                 body.text("phone", ""), body.text("email", ""),
                 std::nullopt,           body.optional_boolean("setupDone")};
    // An absent or null userName leaves user_name unset instead of reading it as a required text.
    if (body.has("userName") && !body.json()["userName"].is_null()) {
        in.user_name = body.text("userName", std::nullopt, 100);
    }
    body.finish();
    return in;
}

// Absent or null: no change.
std::optional<long long> optional_limit(BodyReader& body, const char* field) {
    if (!body.has(field) || body.json()[field].is_null()) return std::nullopt;
    // The field is known to be present and not null here, so no default is given.
    return body.integer(field, std::nullopt, {{0, 1000}});
}

// Everything is optional, so one option can be sent alone: a body with just model leaves the other
// six members unset.
OptionsIn read_options(BodyReader& body) {
    OptionsIn in{body.optional_text("sendVia"), body.optional_text("model"),
                 body.optional_text_list("fallbackModels"),
                 body.optional_text_list("excludedDomains")};
    in.breaker_bounce_count = optional_limit(body, "breakerBounceCount");
    in.breaker_bounce_window = optional_limit(body, "breakerBounceWindow");
    in.breaker_failure_streak = optional_limit(body, "breakerFailureStreak");
    body.finish();
    return in;
}

// The answer text is finished before this call, so no read follows the commit and one commit is
// enough, unlike in answer_service.
void commit_and_send(Ctx& ctx, httplib::Response& res, const std::string& body) {
    ctx.db.commit();
    send_json(res, body);
}

// Commits the change, then answers the key's service view as stored now.
void answer_service(Ctx& ctx, httplib::Response& res, const std::string& key) {
    ctx.db.commit();
    send_json(res, service_view(ctx.db.db(), ctx.tenant.id, key));
    ctx.db.commit();  // the read above opened a transaction of its own
}

}  // namespace

// The handlers keep references to the base configuration and the secrets of app, so both must
// outlive the router.
void mount_settings(Router& router, const AppContext& app) {
    // Binds the base configuration, leaving the key and value form the credential services take.
    // The handlers capture a copy, since this local ends with the function.
    const ConnectionTester test = [&base = app.base_config](const std::string& key,
                                                            const std::string& value) {
        return test_connection(key, value, base);
    };
    router.post("/api/profiles", [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
        BodyReader body(req.body);
        const auto id = create_profile(ctx, read_profile(body));
        commit_and_answer(ctx, res, ViewKind::kProfile, id);
    });

    router.put("/api/profiles/([0-9a-zA-Z_-]+)",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   BodyReader body(req.body);
                   const auto in = read_profile(body);
                   edit_profile(ctx, path_arg(req), in);
                   commit_and_answer(ctx, res, ViewKind::kProfile, path_arg(req));
               });

    router.put(
        "/api/credentials/([0-9a-zA-Z_-]+)",
        [&box = app.secrets, test](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
            BodyReader body(req.body);
            const auto in = read_credential(body, req.body);
            put_credential(ctx, box, path_arg(req), in, test);
            answer_service(ctx, res, path_arg(req));
        });

    router.del("/api/credentials/([0-9a-zA-Z_-]+)",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   delete_credential(ctx, path_arg(req));
                   // The view belongs to the key and not to the deleted record, so a delete can
                   // answer in the same form as a put.
                   answer_service(ctx, res, path_arg(req));
               });

    router.post(
        "/api/credentials/([0-9a-zA-Z_-]+)/test",
        [&box = app.secrets, test](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
            // Nothing is read from the body; the key in the path alone says what to test.
            retest_credential(ctx, box, path_arg(req), test);
            answer_service(ctx, res, path_arg(req));
        });

    router.put("/api/settings/rules",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   BodyReader body(req.body);
                   commit_and_send(ctx, res, rules_answer(save_rules(ctx, read_rules(body))));
               });

    router.put("/api/settings/budget",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   BodyReader body(req.body);
                   commit_and_send(ctx, res, budget_answer(save_budget(ctx, read_budget(body))));
               });

    router.put("/api/settings/company",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   BodyReader body(req.body);
                   const auto tenant = save_company(ctx, read_company(body));
                   commit_and_send(ctx, res, company_answer(tenant, ctx.user));
               });

    router.put("/api/settings/options",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   BodyReader body(req.body);
                   commit_and_send(ctx, res, options_answer(save_options(ctx, read_options(body))));
               });
}

}  // namespace kovanta
