#pragma once
// Demonstration data for an empty database.
#include "app/db/unit_of_work.hpp"

namespace kovanta {

// Loads the demonstration data when no tenant exists yet; does nothing otherwise.
void seed_demo(db::UnitOfWork& uow);

}  // namespace kovanta
