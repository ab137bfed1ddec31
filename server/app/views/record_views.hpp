#pragma once
// The JSON views of records: the only shapes the API answers with. Keys in lower camel case.
#include "app/db/records/account.hpp"
#include "app/http/responses.hpp"

namespace kovanta {

void user_out(JsonWriter& w, const db::User& user);

}  // namespace kovanta
