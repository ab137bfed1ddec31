#pragma once
// Counts the sales activity report from the tenant's records.
#include "app/db/records/account.hpp"
#include "app/db/stamps.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/services/reports/report_data.hpp"

namespace kovanta::reports {

// The report of the days `first` to `last` (both included, `first` <= `last`): records whose time
// stamp lies in ["first T00:00", "last + 1 day T00:00") as text. `now` is the output time. Reads
// only, inside the caller's unit of work. Throws SQLite::Exception on database errors.
ReportData build_report(db::UnitOfWork& uow, const db::Tenant& tenant, Date first, Date last,
                        Clock::time_point now = Clock::now());

// n ÷ d × 100 with one decimal and "%", or "—" when d is 0.
std::string rate_text(long long n, long long d);

}  // namespace kovanta::reports
