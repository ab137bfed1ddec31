#pragma once
// The view of each outside service's stored key or account.
#include <SQLiteCpp/Database.h>

#include <array>
#include <string>
#include <string_view>

#include "app/http/responses.hpp"

namespace kovanta {

struct ServiceMeta {
    std::string_view key;
    std::string_view name;
    std::string_view purpose;
    bool required;
    std::string_view guide_url;
};

// In the order of the keys: serper, gemini, nta, smtp, gmail, m365.
extern const std::array<ServiceMeta, 6> kServiceMeta;

// The views of all six services of the tenant, in kServiceMeta order.
void services_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id);
// The view of one service; the key must be one of kServiceMeta.
std::string service_view(SQLite::Database& db, const std::string& tenant_id, std::string_view key);

}  // namespace kovanta
