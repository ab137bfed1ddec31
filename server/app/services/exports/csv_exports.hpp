#pragma once
// CSV files of the company list and the activity history, as Excel opens them: UTF-8 with a
// byte-order mark, CR LF, and data cells that a spreadsheet would run as a formula defused with a
// leading apostrophe (leadgen::defused_csv_row, which the batch run's lead file shares). Each
// export logs its activity after the rows are built; nothing commits.
#include <optional>
#include <string>
#include <vector>

#include "app/access/ctx.hpp"

namespace kovanta {

extern const std::vector<std::string> kCompanyHeader;
extern const std::vector<std::string> kActivityHeader;

// All companies newest first, or those of `ids` in the order given (unknown ids skipped, each id
// once).
std::string export_companies_csv(Ctx& ctx, const std::optional<std::vector<std::string>>& ids);
// All activities newest first, or only those of `ids` (still newest first).
std::string export_activities_csv(Ctx& ctx, const std::optional<std::vector<std::string>>& ids);

// "<base>_YYYYmmdd_HHMM.csv" at the local time of now.
std::string export_file_name(const std::string& base);

}  // namespace kovanta
