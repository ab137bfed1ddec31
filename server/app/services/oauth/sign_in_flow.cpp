/*
 * Runs both ends of connecting a tenant to a provider. start_sign_in signs a state and puts it
 * into the provider's address; finish_sign_in gets that state back with a code, and checks and
 * spends it before redeeming the code. The tenant is looked up before the exchange and again when
 * storing, in separate units of work, so that no transaction is open during the network calls.
 */
#include "app/services/oauth/sign_in_flow.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/records/account.hpp"
#include "app/db/stamps.hpp"
#include "app/errors/api_error.hpp"
#include "app/services/credentials/credential_save.hpp"
#include "app/services/oauth/oauth_error.hpp"
#include "app/services/oauth/sign_in_store.hpp"
#include "app/services/oauth/token_client.hpp"

namespace kovanta::oauth {

namespace {

constexpr const char* kFailedTitle = "連携できませんでした";
constexpr const char* kInvalidLink =
    "リンクの有効期限が切れたか、不正なリクエストです。アプリからもう一度お試しください。";

bool tenant_exists(db::ConnectionPool& pool, const std::string& tenant_id) {
    db::UnitOfWork uow(pool, db::UnitOfWork::Mode::kRead);
    return db::find_tenant(uow.db(), tenant_id).has_value();
}

// The sign-in stored, tested OK, made the way of sending and logged; returns its display form.
std::string record_sign_in(const SignInServices& services, const Provider& provider,
                           const std::string& tenant_id, const SignIn& sign_in) {
    db::UnitOfWork uow(services.pool, db::UnitOfWork::Mode::kWrite);
    auto tenant = db::find_tenant(uow.db(), tenant_id);
    // The tenant may have gone while the code was redeemed. An empty result can stand for that
    // because store_sign_in sets a display form that is not empty.
    if (!tenant) return "";
    auto row = store_sign_in(uow, services.box, tenant_id, provider.key, sign_in);
    record_test(uow, row, {true, provider.label + "と連携しました"});
    // Options that are, say, a JSON array would throw when indexed by name, so anything but an
    // object is replaced.
    if (!tenant->options.is_object()) tenant->options = nlohmann::json::object();
    tenant->options["sendVia"] = provider.key;
    db::update_tenant_settings(uow.db(), *tenant);
    log_activity(uow, tenant_id, std::nullopt, "設定変更",
                 provider.label + "（" + row.masked + "）と連携し、送信方法に設定", kSystemUser);
    // An exception before this point leaves neither the sign-in nor the changed way of sending
    // behind.
    uow.commit();
    return row.masked;
}

}  // namespace

std::string start_sign_in(const Provider& provider, const std::string& local_base_url,
                          std::string_view secret, const std::string& tenant_id,
                          const std::string& user_id, std::time_t now) {
    if (!provider.available()) {
        throw ApiError(400, provider.label +
                                "連携は現在ご利用いただけません（販売元の設定待ち）。SMTP "
                                "をご利用ください。");
    }
    // The id and expiry stay blank because make_state fills in its own.
    const auto state = make_state(secret, {tenant_id, user_id, provider.key, "", 0}, now);
    // The return address must equal the one finish_sign_in sends with the code, since OAuth
    // compares the two. Both are built from the local base URL and the provider key.
    return authorize_url(provider, redirect_uri(local_base_url, provider.key), state);
}

ResultPage finish_sign_in(const SignInServices& services, const Provider& provider,
                          const CallbackQuery& query, std::time_t now) {
    // A cancelled sign-in ends here before the state is read, so that state is not spent.
    if (!query.error.empty()) {
        return {provider.label + "連携を中止しました",
                "連携は行われませんでした（" + query.error + "）。アプリに戻ってください。"};
    }
    const auto state = read_state(services.secret, query.state, provider.key, now);
    // spend runs only for a state that passed read_state. It comes before the exchange, so two
    // returns with the same state cannot both redeem the code; after a failed exchange the user
    // needs a new link.
    if (!state || !services.spent.spend(*state, now)) return {kFailedTitle, kInvalidLink};
    if (!tenant_exists(services.pool, state->tenant_id)) {
        return {kFailedTitle, "契約情報が見つかりません。"};
    }
    SignIn sign_in;
    try {
        sign_in = exchange_code(provider, redirect_uri(services.local_base_url, provider.key),
                                query.code);
    } catch (const OAuthError& e) {
        return {kFailedTitle, std::string(e.what()) + "。アプリからもう一度お試しください。"};
    }
    const auto shown = record_sign_in(services, provider, state->tenant_id, sign_in);
    if (shown.empty()) return {kFailedTitle, "契約情報が見つかりません。"};
    return {provider.label + "と連携しました",
            shown +
                " からメールを送信できるようになりました。このページを閉じて、アプリの「状態を更新"
                "」を押してください。"};
}

}  // namespace kovanta::oauth
