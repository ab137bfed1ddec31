/*
 * Turns export requests into downloads. The CSV routes read an optional list of ids and the report
 * route a period and a format; the file is then built in memory, the unit of work committed and
 * the bytes moved into the response. An export that throws reaches neither the commit nor the
 * download.
 */
#include "app/routers/export.hpp"

#include "app/http/body_reader.hpp"
#include "app/http/responses.hpp"
#include "app/services/exports/csv_exports.hpp"
#include "app/services/reports/report_export.hpp"

namespace kovanta {

namespace {

constexpr const char* kCsvType = "text/csv; charset=utf-8";

// `ids` as a list of texts, or nothing when absent or null (all records).
std::optional<std::vector<std::string>> read_ids(const httplib::Request& req) {
    // A request without a body is read as {}, so it means the same as one without ids: all
    // records. Both possible texts outlive the reader, which is given only a view.
    BodyReader body(req.body.empty() ? std::string_view("{}") : std::string_view(req.body));
    auto ids = body.optional_text_list("ids");
    body.finish();
    return ids;
}

void export_report(Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
    BodyReader body(req.body);
    const auto start = body.text("start");
    const auto end = body.text("end");
    const auto format = body.text("format", "xlsx");
    body.finish();
    // The raw texts go through check_report_request first; the export receives the request it
    // returns.
    const auto request = reports::check_report_request(start, end, format);
    auto file = reports::export_report(ctx, request);
    ctx.db.commit();
    // Only the bytes are moved; the media type and the file name are separate members and stay
    // valid for the same call.
    send_download(res, std::move(file.bytes), file.media_type, file.file_name);
}

}  // namespace

void mount_export(Router& router, const AppContext&) {
    router.post("/api/export/companies",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    auto csv = export_companies_csv(ctx, read_ids(req));
                    ctx.db.commit();
                    send_download(res, std::move(csv), kCsvType, export_file_name("企業一覧"));
                });
    router.post("/api/export/activities",
                [](Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
                    auto csv = export_activities_csv(ctx, read_ids(req));
                    ctx.db.commit();
                    send_download(res, std::move(csv), kCsvType, export_file_name("活動履歴"));
                });
    router.post("/api/export/report", export_report);
}

}  // namespace kovanta
