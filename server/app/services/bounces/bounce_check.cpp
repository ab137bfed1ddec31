#include "app/services/bounces/bounce_check.hpp"

#include <gmime/gmime.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/db/records/account.hpp"
#include "app/services/bounces/apply_bounces.hpp"
#include "app/services/bounces/bounce_parser.hpp"
#include "app/services/credentials/credential_store.hpp"
#include "app/services/mail/gmime_library.hpp"
#include "app/services/mail/mail_account.hpp"
#include "app/services/mail/mail_error.hpp"
#include "app/services/replies/reply_check.hpp"
#include "app/services/replies/reply_message.hpp"
#include "app/services/send_queue/circuit_breaker.hpp"

namespace kovanta::bounces {

namespace {

using json = nlohmann::json;

// The unfolded value of one field of a header block, or empty.
std::string header_value(const std::string& block, const std::string& name) {
    std::string value;
    bool in_field = false;
    size_t start = 0;
    while (start < block.size()) {
        auto end = block.find('\n', start);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            if (in_field) value += line;
            continue;
        }
        in_field = false;
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon != name.size()) continue;
        if (!std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            continue;
        }
        value = line.substr(colon + 1);
        in_field = true;
    }
    return value;
}

std::string decoded(const std::string& raw) {
    char* text = g_mime_utils_header_decode_text(nullptr, raw.c_str());
    std::string result = text ? text : raw;
    g_free(text);
    return result;
}

long long number(const json& state, const char* key) {
    const auto it = state.find(key);
    return it != state.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

std::string text(const json& state, const char* key) {
    const auto it = state.find(key);
    return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<long long> new_uids(mail::ImapConnection& imap, long long last_uid, LocalMoment now) {
    std::vector<long long> uids;
    try {
        uids = imap.uid_search(last_uid > 0 ? "UID " + std::to_string(last_uid + 1) + ":*"
                                            : since_criterion(now));
    } catch (const mail::MailError&) {
        return {};
    }
    // "n:*" also answers the highest UID when it lies below n.
    std::erase_if(uids, [&](long long uid) { return uid <= last_uid; });
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    if (uids.size() > kMaxMessagesPerCheck) uids.resize(kMaxMessagesPerCheck);
    return uids;
}

// Reads one message; returns how many of its bounces were applied (and committed).
int examine(mail::ImapConnection& imap, long long uid, db::UnitOfWork& uow,
            const std::string& tenant_id, LocalMoment now, const SecretBox& secrets) {
    std::optional<std::string> head;
    try {
        // One fetch serves both readings: the report test needs From, Subject and Content-Type,
        // which the reply check's fields include.
        head = imap.uid_fetch(
            uid, std::string("(BODY.PEEK[HEADER.FIELDS (") + replies::kReplyHeaderFields + ")])");
    } catch (const mail::MailError&) {
        return 0;  // passed over; its UID still counts as examined
    }
    if (!head) return 0;
    if (!header_block_is_candidate(*head)) {
        replies::check_reply(imap, uid, *head, uow, tenant_id, now, &secrets);
        return 0;
    }
    std::optional<std::string> whole;
    try {
        whole = imap.uid_fetch(uid, "(BODY.PEEK[])");
    } catch (const mail::MailError&) {
        return 0;
    }
    if (!whole) return 0;
    const int handled = apply_bounces(uow, tenant_id, parse_bounce_bytes(*whole));
    if (handled > 0) breaker::check_bounces(uow, tenant_id, now);
    uow.commit();
    return handled;
}

void store_state(db::UnitOfWork& uow, const std::string& tenant_id, const json& state) {
    auto tenant = db::find_tenant(uow.db(), tenant_id);
    if (!tenant) return;
    if (!tenant->options.is_object()) tenant->options = json::object();
    tenant->options["bounce"] = state;
    db::update_tenant_settings(uow.db(), *tenant);
    uow.commit();
}

}  // namespace

std::string since_criterion(LocalMoment now) {
    using namespace std::chrono;
    const year_month_day day{floor<days>(now) - days(kFirstLookBackDays)};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    std::snprintf(text, sizeof text, "SINCE %02u-%s-%04d", unsigned(day.day()),
                  kMonths[unsigned(day.month()) - 1], int(day.year()));
    return text;
}

bool header_block_is_candidate(const std::string& header_bytes) {
    mail::ensure_gmime();
    return is_bounce_candidate(decoded(header_value(header_bytes, "From")),
                               decoded(header_value(header_bytes, "Subject")),
                               decoded(header_value(header_bytes, "Content-Type")));
}

json check_tenant(db::UnitOfWork& uow, const SecretBox& secrets, const std::string& tenant_id,
                  const mail::ImapFactory& open, std::optional<LocalMoment> given_now) {
    const LocalMoment now = given_now.value_or(local_now());
    const auto tenant = db::find_tenant(uow.db(), tenant_id);
    json state = json::object();
    if (tenant && tenant->options.is_object() && tenant->options.contains("bounce") &&
        tenant->options["bounce"].is_object()) {
        state = tenant->options["bounce"];
    }
    state["checkedAt"] = local_stamp(now);
    int found = 0;
    try {
        const auto stored = get_smtp(uow, secrets, tenant_id);
        uow.commit();
        if (stored.empty()) {
            throw mail::MailError("MissingAccountError",
                                  "送信用メールアカウント（SMTP）が未登録です");
        }
        const auto account = mail::read_mail_account(stored);
        const auto host = mail::imap_host_for(account);
        const auto [user, password] = mail::imap_login_for(account);
        const auto identity = host + ":" + std::to_string(account.imap_port) + ":" + user;
        if (text(state, "account") != identity) {
            state.erase("lastUid");
            state.erase("uidValidity");
        }
        state["account"] = identity;

        auto imap = open ? open(host, account.imap_port) : mail::open_imap(host, account.imap_port);
        imap->login(user, password);
        const auto validity = imap->examine_inbox();
        long long last_uid = text(state, "uidValidity") == validity ? number(state, "lastUid") : 0;
        for (const long long uid : new_uids(*imap, last_uid, now)) {
            found += examine(*imap, uid, uow, tenant_id, now, secrets);
            last_uid = uid;
        }
        state["uidValidity"] = validity;
        state["lastUid"] = last_uid;
        state["error"] = "";
        state["found"] = number(state, "found") + found;
        state["lastFound"] = found;
    } catch (const std::exception& e) {
        const auto failure = mail::describe_failure(e);
        spdlog::warn("返送メールの確認に失敗: tenant={} {}", tenant_id, failure);
        state["error"] = failure;
        state["found"] = number(state, "found") + found;
    }
    store_state(uow, tenant_id, state);
    return state;
}

}  // namespace kovanta::bounces
