/*
 * Seals a service's value into the tenant's single row for that key and writes the result of its
 * connection test to the same row. check_and_store ties the steps together: test, save, record.
 * The row is written twice on that path, first with the value and then with the outcome, and both
 * writes take effect only when the caller commits.
 */
#include "app/services/credentials/credential_save.hpp"

#include <nlohmann/json.hpp>

#include "app/db/stamps.hpp"
#include "app/services/credentials/credential_store.hpp"

namespace kovanta {

std::string display_form(const std::string& key, const std::string& value) {
    if (key != "smtp") return mask(value);
    // With exceptions turned off, malformed text parses to a discarded value, which is no object
    // and so ends at "登録済み".
    const auto account = nlohmann::json::parse(value, nullptr, false);
    if (account.is_object()) {
        const auto from = account.find("from");
        if (from != account.end() && from->is_string() && !from->get<std::string>().empty()) {
            return from->get<std::string>();
        }
    }
    return "登録済み";
}

db::Credential save_credential(db::UnitOfWork& uow, const SecretBox& box,
                               const std::string& tenant_id, const std::string& key,
                               const std::string& value) {
    // An existing row is reused, so its id survives a change of value.
    auto row = get_credential(uow, tenant_id, key);
    const bool is_new = !row;
    if (is_new) {
        row.emplace();
        row->id = new_id();
        row->tenant_id = tenant_id;
        row->key = key;
    }
    row->encrypted_value = box.encrypt(value);
    row->masked = display_form(key, value);
    if (is_new) {
        db::insert_credential(uow.db(), *row);
    } else {
        db::update_credential(uow.db(), *row);
    }
    return *row;
}

void record_test(db::UnitOfWork& uow, db::Credential& row, const ConnectionResult& result) {
    // `row` is the caller's own object, so it shows the new status as well as the database.
    row.status = result.ok ? kStatusOk : kStatusError;
    row.message = result.message;
    row.last_checked_at = now_str();
    db::update_credential(uow.db(), row);
}

db::Credential check_and_store(db::UnitOfWork& uow, const SecretBox& box,
                               const std::string& tenant_id, const std::string& key,
                               const std::string& value, const ConnectionTester& test) {
    const auto result = test(key, value);
    // The value is saved even when the test failed; the row's status then tells the user so.
    auto row = save_credential(uow, box, tenant_id, key, value);
    record_test(uow, row, result);
    return row;
}

}  // namespace kovanta
