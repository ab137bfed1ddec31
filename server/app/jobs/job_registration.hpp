#pragma once
// What the job endpoints do: check a request, register the job, or stop one. Each works in the
// caller's transaction and leaves the commit to the caller; a refusal (ApiError) stores nothing.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/access/ctx.hpp"
#include "app/db/records/job.hpp"

namespace kovanta {

// Map listings, the registry or news: the source's builder decides (400 with its message).
db::Job enqueue_collect(Ctx& ctx, const std::string& source, const nlohmann::json& request);

struct CsvUpload {
    std::string filename;
    std::string_view bytes;
    std::string encoding = "auto";
    bool ai = true;
    std::string profile_id;
};
db::Job create_csv_job(Ctx& ctx, const CsvUpload& upload);

db::Job create_generate_job(Ctx& ctx, const std::vector<std::string>& company_ids,
                            const std::string& profile_id);

// Waiting or running jobs become stopped; others stay as they are. 404 for an unknown job.
db::Job stop_job(Ctx& ctx, const std::string& id);

}  // namespace kovanta
