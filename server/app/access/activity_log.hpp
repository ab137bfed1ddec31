#pragma once
// Writes one activity row in the caller's transaction; the caller's commit stores it together with
// the change it describes.
#include <optional>
#include <string>

#include "app/db/records/activity.hpp"
#include "app/db/unit_of_work.hpp"

namespace kovanta {

inline constexpr size_t kActivityDetailMax = 2000;  // characters
inline constexpr const char* kSystemUser = "システム";

// The row log_activity writes, for callers that write many at once (db::insert_activities).
db::Activity new_activity(const std::string& tenant_id,
                          const std::optional<std::string>& company_id, const std::string& type,
                          const std::string& detail, const std::string& user);

db::Activity log_activity(db::UnitOfWork& uow, const std::string& tenant_id,
                          const std::optional<std::string>& company_id, const std::string& type,
                          const std::string& detail, const std::string& user);

}  // namespace kovanta
