/*
 * Takes a collection request, an uploaded list or a choice of companies through its checks and
 * hands the result to create_job, and stops jobs already registered. Each registering function
 * supplies a job kind, a source label, a condition text and a JobParams. The shared checks report
 * refusals as JobRequestError, which becomes ApiError 400 here, except where a list import carries
 * on without AI. Checks come before create_job, so a refused request never reaches it.
 */
#include "app/jobs/job_registration.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/errors/api_error.hpp"
#include "app/jobs/create_job.hpp"
#include "app/jobs/csv_upload.hpp"
#include "app/jobs/job_requests.hpp"

namespace kovanta {

db::Job enqueue_collect(Ctx& ctx, const std::string& source, const nlohmann::json& request) {
    const auto* builder = builder_for(source);
    if (builder == nullptr) throw ApiError(400, "未対応の収集方法です: " + source);
    BuiltRequest built;
    try {
        built = (*builder)(ctx.db, ctx.tenant.id, request);
    } catch (const JobRequestError& refused) {
        throw ApiError(400, refused.what());
    }
    return create_job(ctx.db, ctx.tenant.id, ctx.user.id, ctx.user.name, "collect", source,
                      built.first, std::move(built.second));
}

db::Job create_csv_job(Ctx& ctx, const CsvUpload& upload) {
    // The size is tested before decoding, so an oversized upload costs no decoding work.
    if (upload.bytes.size() > kUploadMaxBytes) {
        throw ApiError(413, kUploadTooLarge);
    }
    auto rows = named_rows(decode_upload(upload.bytes, upload.encoding));
    if (rows.empty()) throw ApiError(400, "「企業名」列のある行がありません");
    bool ai = upload.ai;
    if (ai) {
        // Without a Gemini key the import still runs, only without generation.
        try {
            require_key(ctx.db, ctx.tenant.id, "gemini", kGeminiKeyLabel);
        } catch (const JobRequestError&) {
            ai = false;
        }
    }
    // Built before the cut below, so the text gives the number of named rows in the file even when
    // fewer are kept.
    const std::string condition = upload.filename + "（" + std::to_string(rows.size()) + "行）";
    if (rows.size() > kUploadMaxRows) rows.resize(kUploadMaxRows);
    CsvParams csv{upload.filename, {}};
    for (const auto& row : rows) csv.rows.push_back(csv_row_of(row));
    JobParams params{std::move(csv), ai, upload.profile_id, ""};
    return create_job(ctx.db, ctx.tenant.id, ctx.user.id, ctx.user.name, "collect", kSourceCsv,
                      condition, std::move(params));
}

db::Job create_generate_job(Ctx& ctx, const std::vector<std::string>& company_ids,
                            const std::string& profile_id) {
    if (company_ids.empty()) throw ApiError(400, "企業を選択してください");
    try {
        // Unlike the list import, a missing key refuses the request, because generation is all
        // this job does.
        require_key(ctx.db, ctx.tenant.id, "gemini", kGeminiKeyLabel);
    } catch (const JobRequestError& refused) {
        throw ApiError(400, refused.what());
    }
    // The ids are checked when the job runs: unknown ones are skipped there.
    JobParams params{GenerationParams{company_ids}, false, profile_id, ""};
    return create_job(ctx.db, ctx.tenant.id, ctx.user.id, ctx.user.name, "generate",
                      kSourceGenerate, std::to_string(company_ids.size()) + "社の分析・文面作成",
                      std::move(params));
}

db::Job stop_job(Ctx& ctx, const std::string& id) {
    auto job = db::find_job(ctx.db.db(), ctx.tenant.id, id);
    if (!job) throw ApiError(404, "ジョブが見つかりません");
    // The UPDATE goes by id alone, so the lookup with the tenant id has to come first.
    if (job->status == "待機中" || job->status == "実行中") {
        SQLite::Statement q(ctx.db.db(), "UPDATE jobs SET status = '停止' WHERE id = ?");
        q.bind(1, id);
        q.exec();
        // The row is not read again, so the returned copy gets the new status by hand.
        job->status = "停止";
    }
    return *job;
}

}  // namespace kovanta
