#include "app/routers/export.hpp"

#include <algorithm>
#include <cstdio>

#include "app/http/body_reader.hpp"
#include "app/http/responses.hpp"
#include "app/access/activity_log.hpp"
#include "app/http/api_error.hpp"
#include "app/services/exports/csv_exports.hpp"
#include "app/services/reports/collect.hpp"
#include "app/services/reports/pdf.hpp"
#include "app/services/reports/xlsx.hpp"

namespace kovanta {

namespace {

constexpr const char* kCsvType = "text/csv; charset=utf-8";

// `ids` as a list of texts, or nothing when absent or null (all records).
std::optional<std::vector<std::string>> read_ids(const httplib::Request& req) {
    BodyReader body(req.body.empty() ? std::string_view("{}") : std::string_view(req.body));
    auto ids = body.optional_text_list("ids");
    body.finish();
    return ids;
}

// A calendar date written YYYY-MM-DD, or nothing.
std::optional<reports::Date> parse_date(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) {
        return std::nullopt;
    }
    const reports::Date date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string compact(reports::Date day) {
    auto iso = reports::iso_date(day);
    iso.erase(std::remove(iso.begin(), iso.end(), '-'), iso.end());
    return iso;
}

void export_report(Ctx& ctx, const httplib::Request& req, httplib::Response& res) {
    BodyReader body(req.body);
    const auto start_text = body.text("start");
    const auto end_text = body.text("end");
    const auto format = body.text("format", "xlsx");
    body.finish();
    if (format != "xlsx" && format != "pdf") {
        throw ApiError(400, "形式は xlsx か pdf を指定してください");
    }
    const auto start = parse_date(start_text);
    const auto end = parse_date(end_text);
    if (!start || !end) throw ApiError(400, "期間の日付が正しくありません");
    if (std::chrono::sys_days(*start) > std::chrono::sys_days(*end)) {
        throw ApiError(400, "開始日は終了日より前にしてください");
    }
    if ((std::chrono::sys_days(*end) - std::chrono::sys_days(*start)).count() > 366) {
        throw ApiError(400, "期間は1年以内にしてください");
    }
    const auto data = reports::build_report(ctx.db, ctx.tenant, *start, *end);
    auto bytes = format == "pdf" ? reports::render_pdf(data) : reports::render_xlsx(data);
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "データ出力",
                 "営業活動レポート（" + reports::iso_date(*start) + "〜" +
                     reports::iso_date(*end) + "・" + (format == "pdf" ? "PDF" : "XLSX") +
                     "）を出力",
                 ctx.user.name);
    ctx.db.commit();
    send_download(res, std::move(bytes),
                  format == "pdf" ? "application/pdf"
                                  : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                  "営業レポート_" + compact(*start) + "-" + compact(*end) + "." + format);
}

}  // namespace

void mount_export(Router& router, const AppContext&) {
    router.post("/api/export/companies", [](Ctx& ctx, const httplib::Request& req,
                                            httplib::Response& res) {
        auto csv = export_companies_csv(ctx, read_ids(req));
        ctx.db.commit();
        send_download(res, std::move(csv), kCsvType, export_file_name("企業一覧"));
    });
    router.post("/api/export/activities", [](Ctx& ctx, const httplib::Request& req,
                                             httplib::Response& res) {
        auto csv = export_activities_csv(ctx, read_ids(req));
        ctx.db.commit();
        send_download(res, std::move(csv), kCsvType, export_file_name("活動履歴"));
    });
    router.post("/api/export/report", export_report);
}

}  // namespace kovanta
