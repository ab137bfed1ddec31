#pragma once
// Books what a job's usage tracker recorded since the last flush as usage rows, onto the job and,
// when given, a company. Works in the caller's transaction.
#include <cstddef>

#include "app/db/records/company.hpp"
#include "app/db/records/job.hpp"
#include "app/db/unit_of_work.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace kovanta {

class UsageSink {
  public:
    UsageSink(db::Job& job, leadgen::UsageTracker& tracker);

    // Adds the new records' yen to the job's cost (in memory: the caller writes the job) and to the
    // company's cost (stored at once). Returns the yen booked.
    double flush(db::UnitOfWork& uow, db::Company* company = nullptr);

  private:
    db::Job& job_;
    leadgen::UsageTracker& tracker_;
    std::size_t position_ = 0;
};

// The yen booked this calendar month (local time) by every job and request of the tenant.
double month_cost_jpy(db::UnitOfWork& uow, const std::string& tenant_id);

}  // namespace kovanta
