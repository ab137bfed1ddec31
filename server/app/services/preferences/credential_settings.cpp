/*
 * Stores a tenant's service keys together with what a connection test said about them. Saving
 * either marks the row as pending or commits and hands the value to check_and_store; re-testing
 * decrypts the stored value, commits, runs the test and records its result. Those commits end the
 * request's transaction early, so whatever was written before them stays even if the test throws.
 * Deleting also reads the tenant's options, because they may name the key as the sending method.
 */
#include "app/services/preferences/credential_settings.hpp"

#include <algorithm>
#include <iterator>

#include "app/access/activity_log.hpp"
#include "app/db/records/credential.hpp"
#include "app/db/stamps.hpp"
#include "app/errors/api_error.hpp"
#include "app/services/credentials/credential_save.hpp"
#include "app/services/credentials/credential_store.hpp"
#include "app/services/preferences/tenant_settings.hpp"
#include "leadgen/text/trim.hpp"

namespace kovanta {

namespace {

// Changes only the status of an existing row, so a value stored earlier is kept. A new row gets no
// encrypted value, which is why retest_credential answers 400 for it.
void mark_pending(Ctx& ctx, const std::string& key) {
    if (auto row = get_credential(ctx.db, ctx.tenant.id, key)) {
        row->status = kStatusPending;
        db::update_credential(ctx.db.db(), *row);
        return;
    }
    db::Credential row;
    row.id = new_id();
    row.tenant_id = ctx.tenant.id;
    row.key = key;
    row.status = kStatusPending;
    db::insert_credential(ctx.db.db(), row);
}

}  // namespace

void require_service_key(const std::string& key) {
    if (std::find(std::begin(kServiceKeys), std::end(kServiceKeys), key) ==
        std::end(kServiceKeys)) {
        throw ApiError(404, "未対応のサービスです");
    }
}

void put_credential(Ctx& ctx, const SecretBox& box, const std::string& key, const CredentialIn& in,
                    const ConnectionTester& test) {
    require_service_key(key);
    if (key == "gmail" || key == "m365") {
        throw ApiError(400, "Gmail・Microsoft 365 は「連携」ボタンから登録してください");
    }
    std::string status = kStatusPending;
    if (in.pending) {
        mark_pending(ctx, key);
    } else {
        // A mail account is taken exactly as sent, while other values lose their surrounding
        // blanks: "  abc \n" becomes "abc". Input that is all blanks ends up empty and is refused
        // before the commit.
        const std::string value = key == "smtp" && in.smtp ? *in.smtp : leadgen::trim(in.value);
        if (value.empty()) throw ApiError(400, "キーを入力してください");
        ctx.db.commit();  // no transaction stays open while the service is asked
        status = check_and_store(ctx.db, box, ctx.tenant.id, key, value, test).status;
    }
    log_setting(ctx, "外部サービス「" + key + "」を更新（" + status + "）");
}

void delete_credential(Ctx& ctx, const std::string& key) {
    require_service_key(key);
    db::delete_credential(ctx.db.db(), ctx.tenant.id, key);
    auto tenant = current_tenant(ctx);
    const auto send_via = tenant.options.find("sendVia");
    // With sendVia "gmail", deleting gmail resets it to smtp, while deleting serper leaves the
    // tenant row unwritten.
    if (send_via != tenant.options.end() && *send_via == key) {
        tenant.options["sendVia"] = "smtp";
        db::update_tenant_settings(ctx.db.db(), tenant);
    }
    log_setting(ctx, "外部サービス「" + key + "」の登録を削除");
}

void retest_credential(Ctx& ctx, const SecretBox& box, const std::string& key,
                       const ConnectionTester& test) {
    require_service_key(key);
    const auto stored = get_credential(ctx.db, ctx.tenant.id, key);
    // Covers both a key without a row and one that was only marked as pending.
    if (!stored || stored->encrypted_value.empty()) throw ApiError(400, "未登録です");
    const std::string value = box.decrypt(stored->encrypted_value);
    ctx.db.commit();  // no transaction stays open while the service is asked
    const auto result = test(key, value);
    // A value saved or deleted meanwhile is not the one that was tested.
    auto row = get_credential(ctx.db, ctx.tenant.id, key);
    // The encrypted texts are compared, so the result is dropped when the row is gone or now holds
    // a different encrypted text.
    if (row && row->encrypted_value == stored->encrypted_value) record_test(ctx.db, *row, result);
}

}  // namespace kovanta
