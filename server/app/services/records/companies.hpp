#pragma once
// Changes of a company's status, owner, tags and warnings, one company or many. Each writes its
// activities in the caller's transaction; nothing commits here.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/access/ctx.hpp"
#include "app/db/records/company_status.hpp"

namespace kovanta {

bool is_company_status(const std::string& status);

struct CompanyPatch {
    std::optional<std::string> status;
    std::optional<std::string> owner;
    std::optional<std::vector<std::string>> tags;
    bool clear_sales_refusal = false;
    std::string reason;
    std::optional<bool> unsubscribed;
};

// Throws ApiError 404 for an unknown company, 400 for a status outside kCompanyStatuses or a
// warning cleared without a reason.
void patch_company(Ctx& ctx, const std::string& company_id, const CompanyPatch& patch);

// Returns the number of ids handled (every id counts); 404 for any unknown id.
int bulk_update(Ctx& ctx, const std::vector<std::string>& ids,
                const std::optional<std::string>& status, const std::optional<std::string>& owner);

}  // namespace kovanta
