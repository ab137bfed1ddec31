#pragma once
// Demonstration data for an empty database.
#include <filesystem>

#include "app/db/unit_of_work.hpp"
#include "app/demo/demo_file.hpp"

namespace kovanta {

// Loads the data set of `file` when no tenant exists yet and commits it: the tenant and its user,
// profiles, companies, calls, messages, activities, jobs, suppressions, monthly usage and a pending
// nta credential. Returns false without touching anything when a tenant exists.
// Throws DemoDataError when the file cannot be read or stored; `uow` is rolled back then, so
// nothing of the data set remains.
bool seed_demo(db::UnitOfWork& uow, const std::filesystem::path& file = default_demo_file());

}  // namespace kovanta
