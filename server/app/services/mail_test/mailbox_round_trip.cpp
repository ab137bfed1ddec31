/*
 * Sends a mail marked with a random token and later searches the inbox for that token, keeping
 * progress in one JSON state saved with the tenant. send_test writes a fresh state whose status is
 * either waiting or failed, and check_test moves a waiting state on to received or not arrived.
 * The two calls share nothing in memory: the token and the send time travel through the stored
 * state, so send_test has to commit before a check can find anything. Both commit before
 * contacting a server and open their next database work afterwards.
 */
#include "app/services/mail_test/mailbox_round_trip.hpp"

#include <cstdio>

#include "app/access/activity_log.hpp"
#include "app/crypto/random.hpp"
#include "app/services/credentials/credential_store.hpp"
#include "app/services/mail/mail_account.hpp"
#include "app/services/mail/mail_error.hpp"
#include "app/services/mail/smtp_delivery.hpp"

namespace kovanta {

namespace {

using json = nlohmann::json;

// A missing key and a value that is not a string both come back as "", so callers test for
// emptiness instead of handling type errors.
std::string field(const json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Four random bytes become eight hex digits, which with the terminator fill `text` exactly; bytes
// 0A FF 00 1B give "KV-TEST-0AFF001B". The casts matter where char is signed: FF would otherwise
// widen to a negative int and print as FFFFFFFF.
std::string new_token() {
    const auto bytes = random_bytes(4);
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", static_cast<unsigned char>(bytes[0]),
                  static_cast<unsigned char>(bytes[1]), static_cast<unsigned char>(bytes[2]),
                  static_cast<unsigned char>(bytes[3]));
    return std::string("KV-TEST-") + text;
}

// Reads the stamp back to the minute, so "2026-12-16T10:00" becomes 10:00 local time. Text that
// does not yield all five numbers, the empty string included, gives nothing, which check_test
// treats as a wait that is over.
std::optional<LocalMoment> parse_stamp(const std::string& stamp) {
    int y, mo, d, h, mi;
    if (std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d", &y, &mo, &d, &h, &mi) != 5) {
        return std::nullopt;
    }
    using namespace std::chrono;
    return local_days{year{y} / month{unsigned(mo)} / day{unsigned(d)}} + hours(h) + minutes(mi);
}

// Reads the tenant again instead of taking the caller's copy, because the options are written back
// whole and may have changed while a server was being contacted. A tenant that no longer exists is
// skipped silently. The caller must commit.
void store_state(db::UnitOfWork& uow, const std::string& tenant_id, const json& state) {
    auto tenant = db::find_tenant(uow.db(), tenant_id);
    if (!tenant) return;
    if (!tenant->options.is_object()) tenant->options = json::object();
    tenant->options["mailTest"] = state;
    db::update_tenant_settings(uow.db(), *tenant);
}

}  // namespace

// Once imapUser is not empty, user is no longer considered: imapUser "bounces" leads straight to
// from, even when user is an address.
std::string test_address(const json& account) {
    auto login = field(account, "imapUser");
    if (login.empty()) login = field(account, "user");
    if (login.find('@') != std::string::npos) return login;
    return field(account, "from");
}

json send_test(db::UnitOfWork& uow, const SecretBox& secrets, const db::Tenant& tenant,
               const std::string& user_name, const TestMailSender& send,
               std::optional<LocalMoment> now) {
    const auto account = get_smtp(uow, secrets, tenant.id);
    if (account.empty()) {
        throw mail::MailError("MissingAccountError", "送信用メールアカウント（SMTP）が未登録です");
    }
    // A new token for each test keeps a mail left over from an earlier test from being taken for
    // this one.
    const auto token = new_token();
    json state = {{"token", token},
                  {"to", test_address(account)},
                  {"sentAt", local_stamp(now.value_or(local_now()))},
                  {"status", "受信待ち"},
                  {"error", ""},
                  {"receivedAt", ""}};
    uow.commit();  // nothing pending; no transaction while the mail goes out
    try {
        const std::string body =
            "Kovanta の送受信テストです。\n"
            "このメールが届いていれば、送信用アカウントからの送信と、この受信箱での受信が正常に行え"
            "ています。\n"
            "このメールは削除してかまいません。\n";
        const std::string subject = "Kovanta 送受信テスト [" + token + "]";
        // A default-constructed std::function tests false, so leaving out `send` selects real SMTP
        // with its default time-out and a newly made message id.
        if (send) {
            send(account, state["to"], subject, body, tenant.name);
        } else {
            mail::send_via_smtp(account, state["to"], subject, body, tenant.name);
        }
    } catch (const std::exception& e) {
        // A failed send is recorded, not rethrown: the caller gets a normal state, and check_test
        // will leave it alone because its status is not the waiting one.
        state["status"] = "送信失敗";
        state["error"] = mail::describe_failure(e);
    }
    // The activity entry and the state are written after success and failure alike, and the one
    // commit below makes them visible together.
    log_activity(uow, tenant.id, std::nullopt, "設定変更",
                 "送受信テストのメールを " + state["to"].get<std::string>() + " 宛てに送信（" +
                     state["status"].get<std::string>() + "）",
                 user_name);
    store_state(uow, tenant.id, state);
    uow.commit();
    return state;
}

json check_test(db::UnitOfWork& uow, const SecretBox& secrets, const std::string& tenant_id,
                const mail::ImapFactory& open, std::optional<LocalMoment> given_now) {
    const auto tenant = db::find_tenant(uow.db(), tenant_id);
    json state = tenant && tenant->options.is_object() && tenant->options.contains("mailTest")
                     ? tenant->options["mailTest"]
                     : json::object();
    // Only a waiting state goes further; a missing, failed or finished test is returned unchanged,
    // with no connection and no write.
    if (!state.is_object() || field(state, "status") != "受信待ち") return state;
    const LocalMoment now = given_now.value_or(local_now());
    const auto stored = get_smtp(uow, secrets, tenant_id);
    uow.commit();
    // The account checks sit inside the try as well, so an account removed since the send shows up
    // as an error in the state, whereas send_test throws for it.
    try {
        if (stored.empty()) {
            throw mail::MailError("MissingAccountError",
                                  "送信用メールアカウント（SMTP）が未登録です");
        }
        const auto account = mail::read_mail_account(stored);
        const auto host = mail::imap_host_for(account);
        const auto [user, password] = mail::imap_login_for(account);
        bool found = false;
        {
            auto imap =
                open ? open(host, account.imap_port) : mail::open_imap(host, account.imap_port);
            imap->login(user, password);
            imap->examine_inbox();
            // Searching for the token alone keeps the query ASCII although the subject also holds
            // Japanese text, and the token has no quote or backslash that would need escaping.
            found = !imap->uid_search("SUBJECT \"" + field(state, "token") + "\"").empty();
        }
        state["error"] = "";
        if (found) {
            // The inbox result is looked at before the clock, so a mail found after the waiting
            // time still counts. receivedAt is the time of this check, not of the mail's arrival.
            state["status"] = "受信OK";
            state["receivedAt"] = local_stamp(now);
        } else if (const auto sent = parse_stamp(field(state, "sentAt"));
                   !sent || now - *sent > kMailTestWait) {
            // The comparison is strict: for a mail sent at 10:00, a check at exactly 10:05 keeps
            // waiting and one at 10:06 gives up.
            state["status"] = "未着";
        }
    } catch (const std::exception& e) {
        // The status stays waiting, even past the time limit, so a later check tries again; one
        // that completes clears this text.
        state["error"] = "受信箱を確認できません: " + mail::describe_failure(e);
    }
    store_state(uow, tenant_id, state);
    uow.commit();
    return state;
}

}  // namespace kovanta
