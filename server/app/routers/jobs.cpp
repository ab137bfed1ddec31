/*
 * Turns requests into jobs and schedules. The three collecting routes share one handler shape and
 * differ in path, source and the function that reads their body; CSV jobs come from a multipart
 * form, and the remaining bodies are JSON. Input is read completely before a service function is
 * called, and the change is then committed and answered with a view of the job or schedule, or
 * with the id of a deleted schedule.
 */
#include "app/routers/jobs.hpp"

#include "app/http/body_reader.hpp"
#include "app/http/responses.hpp"
#include "app/jobs/job_registration.hpp"
#include "app/jobs/job_requests.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/jobs/schedules.hpp"
#include "app/routers/route_support.hpp"
#include "app/views/record_views.hpp"

namespace kovanta {

namespace {

using nlohmann::json;

const std::vector<std::string> kDefaultNewsEvents = {"本社移転", "新拠点 開設", "新工場",
                                                     "営業所 開設", "事務所移転"};

// The request as the builders read it: every field present, defaults filled in.
json places_request(BodyReader& body) {
    // The nullopt marks keywords and areas as having no default. A body with just these two yields
    // pages 1, both flags true and an empty profileId.
    json request = {{"keywords", body.text_list("keywords", std::nullopt)},
                    {"areas", body.text_list("areas", std::nullopt)},
                    {"pages", body.integer("pages", 1)},
                    {"excludeBranches", body.boolean("excludeBranches", true)},
                    {"ai", body.boolean("ai", true)},
                    {"profileId", body.text("profileId", "")}};
    body.finish();
    return request;
}

// Each field has a default here, so the body {} gives a complete request: seven days, both
// triggers and the default prefecture.
json nta_request(BodyReader& body) {
    json request = {
        {"prefecture", body.text("prefecture", "兵庫県")},
        {"triggers", body.text_list("triggers", std::vector<std::string>{"新規設立", "本店移転"})},
        {"days", body.integer("days", 7)},
        {"ai", body.boolean("ai", true)},
        {"profileId", body.text("profileId", "")}};
    body.finish();
    return request;
}

json news_request(BodyReader& body) {
    json request = {{"areas", body.text_list("areas", std::nullopt)},
                    {"events", body.text_list("events", kDefaultNewsEvents)},
                    {"period", body.text("period", "week")},
                    {"ai", body.boolean("ai", true)},
                    {"profileId", body.text("profileId", "")}};
    body.finish();
    return request;
}

// Problems are added to the reader instead of thrown one by one, so several bad fields can be
// gathered in one pass. finish() therefore has to stay after the last check.
ScheduleIn read_schedule(BodyReader& body) {
    ScheduleIn in;
    in.name = body.text("name", std::nullopt, 100);
    // The has() test limits this problem to a name that was sent but is empty. A missing name is
    // left to text(), which was given no default, and so is not reported a second time as too
    // short.
    if (body.has("name") && in.name.empty()) {
        body.add_problem("name", "1 文字以上で指定してください", "string_too_short");
    }
    in.source = body.choice("source", {kSourcePlaces, kSourceNta, kSourceNews}, std::nullopt);
    // Presence is tested before type, so the key is looked up in the JSON only when it exists.
    if (!body.has("params")) {
        body.add_problem("params", "必須項目です", "missing");
    } else if (!body.json()["params"].is_object()) {
        body.add_problem("params", "オブジェクトで指定してください", "dict_type");
    } else {
        // The object is taken over as it is: its keys are not checked against the chosen source
        // here.
        in.params = body.json()["params"];
    }
    in.frequency = body.choice("frequency", {"daily", "weekly"}, "daily");
    // Read and limited to 0 to 6 for daily schedules too, where an absent weekday becomes 0.
    in.weekday = body.integer("weekday", 0, IntRange{0, 6});
    in.time = body.text("time", "07:00");
    if (!valid_time(in.time)) {
        body.add_problem("time", "時刻は HH:MM 形式で指定してください", "value_error");
    }
    in.enabled = body.boolean("enabled", true);
    body.finish();
    return in;
}

// A multipart text field, or `fallback` when the form lacks it.
std::string form_text(const httplib::Request& req, const char* name, const std::string& fallback) {
    // The fallback stands in for a missing field only: a field sent empty gives empty text.
    return req.has_file(name) ? req.get_file_value(name).content : fallback;
}

// Case does not matter: "Yes" becomes "yes" and gives true. An absent field gives the fallback,
// but an empty one matches neither list and is rejected.
bool form_flag(const httplib::Request& req, const char* name, bool fallback) {
    if (!req.has_file(name)) return fallback;
    std::string value = req.get_file_value(name).content;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of non-ASCII text can be where char is signed.
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (value == "true" || value == "1" || value == "on" || value == "yes") return true;
    if (value == "false" || value == "0" || value == "off" || value == "no") return false;
    // Thrown at once with this one problem, as there is no BodyReader here to gather several.
    throw ValidationError(
        {{json::array({"body", name}), "真偽値で指定してください", "bool_parsing"}});
}

}  // namespace

void mount_jobs(Router& router) {
    // Registers one collecting route. The outer lambda may hold router by reference because it is
    // used only during this call; the inner handler runs later and so copies source and read. Only
    // the pointer to source is copied, so its text must stay alive as long as the route.
    const auto collect = [&router](const char* path, const char* source,
                                   json (*read)(BodyReader&)) {
        router.post(path,
                    [source, read](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                        BodyReader body(req.body);
                        // read(body) is evaluated before enqueue_collect starts, and it calls
                        // finish() itself.
                        const auto job = enqueue_collect(ctx, source, read(body));
                        commit_and_answer(ctx, res, ViewKind::kJob, job.id);
                    });
    };
    collect("/api/jobs/places", kSourcePlaces, places_request);
    collect("/api/jobs/nta", kSourceNta, nta_request);
    collect("/api/jobs/news", kSourceNews, news_request);

    router.post("/api/jobs/csv", [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
        // Tested before the other form fields are read, so a missing file is reported alone.
        if (!req.has_file("file")) {
            throw ValidationError({{json::array({"body", "file"}), "必須項目です", "missing"}});
        }
        const auto& file = req.get_file_value("file");
        CsvUpload upload{file.filename, file.content, form_text(req, "encoding", "auto"),
                         form_flag(req, "ai", true), form_text(req, "profileId", "")};
        const auto job = create_csv_job(ctx, upload);
        commit_and_answer(ctx, res, ViewKind::kJob, job.id);
    });

    router.post("/api/jobs/generate",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    // companyIds has no default, while an absent profileId is passed on as empty
                    // text.
                    const auto ids = body.text_list("companyIds", std::nullopt);
                    const auto profile_id = body.text("profileId", "");
                    body.finish();
                    const auto job = create_generate_job(ctx, ids, profile_id);
                    commit_and_answer(ctx, res, ViewKind::kJob, job.id);
                });

    router.post("/api/jobs/([0-9a-zA-Z_-]+)/stop",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    const auto job = stop_job(ctx, path_arg(req));
                    commit_and_answer(ctx, res, ViewKind::kJob, job.id);
                });

    router.post("/api/schedules",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    BodyReader body(req.body);
                    const auto schedule = create_schedule(ctx, read_schedule(body));
                    commit_and_answer(ctx, res, ViewKind::kSchedule, schedule.id);
                });

    router.put("/api/schedules/([0-9a-zA-Z_-]+)",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   BodyReader body(req.body);
                   const auto in = read_schedule(body);
                   // The body was read by the same function as for a new schedule, so this
                   // replaces instead of patching: if enabled is left out, the update receives
                   // true, whatever was stored.
                   const auto schedule = update_schedule(ctx, path_arg(req), in);
                   commit_and_answer(ctx, res, ViewKind::kSchedule, schedule.id);
               });

    router.del("/api/schedules/([0-9a-zA-Z_-]+)",
               [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                   const std::string id = path_arg(req);
                   // Deletion is committed before the id is sent, so a failed commit is not
                   // answered as deleted.
                   delete_schedule(ctx, id);
                   ctx.db.commit();
                   send_field(res, "deleted", id);
               });
}

}  // namespace kovanta
