/*
 * Reads a tenant's inbox over IMAP and turns new messages into applied bounces or reply checks.
 * check_tenant loads the saved state, logs in and lets new_uids list the messages; examine takes
 * them in ascending order through read_message and decides whether a failure skips one message or
 * ends the pass. Account identity, UIDVALIDITY and last UID in the state link one check to the
 * next. The state is written back after success and failure alike, so progress made before an
 * error is kept.
 */
#include "app/services/bounces/bounce_check.hpp"

#include <SQLiteCpp/Exception.h>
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
    // A field that occurs twice overwrites the first value, so the last one is returned.
    std::string value;
    bool in_field = false;
    size_t start = 0;
    while (start < block.size()) {
        auto end = block.find('\n', start);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line starting with a space or tab continues the field above. Its leading blank is
        // kept, so "Subject: a" followed by " b" gives " a b".
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            if (in_field) value += line;
            continue;
        }
        in_field = false;
        const auto colon = line.find(':');
        // The colon must sit right after a name of this length, at index 4 for From, which also
        // keeps the comparison below inside the line.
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

// GMime allocates the returned text, so it is copied and then freed; g_free accepts null. The raw
// value is used when no text comes back.
std::string decoded(const std::string& raw) {
    char* text = g_mime_utils_header_decode_text(nullptr, raw.c_str());
    std::string result = text ? text : raw;
    g_free(text);
    return result;
}

// A missing key or another type reads as 0, which check_tenant treats as no UID read yet.
long long number(const json& state, const char* key) {
    const auto it = state.find(key);
    return it != state.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

std::string text(const json& state, const char* key) {
    const auto it = state.find(key);
    return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The messages of a single UID that the pass passes over: what the server refused to give, or
// what no reader could take. Everything else ends the pass where it got to.
void pass_over(const std::string& tenant_id, long long uid, const std::exception& why) {
    spdlog::warn("受信箱のメッセージを読み飛ばしました: tenant={} uid={} {}", tenant_id, uid,
                 mail::describe_failure(why));
}

// A last UID of 7 searches "UID 8:*", while 0 searches by date. A search the server refuses counts
// as nothing new; other mail errors go to the caller.
std::vector<long long> new_uids(mail::ImapConnection& imap, long long last_uid, LocalMoment now) {
    std::vector<long long> uids;
    try {
        uids = imap.uid_search(last_uid > 0 ? "UID " + std::to_string(last_uid + 1) + ":*"
                                            : since_criterion(now));
    } catch (const mail::MailError& e) {
        if (e.kind() != "CommandRefusedError") throw;
        return {};
    }
    // "n:*" also answers the highest UID when it lies below n.
    std::erase_if(uids, [&](long long uid) { return uid <= last_uid; });
    // Ascending order lets last_uid stand for everything up to it, and unique drops only
    // neighbouring duplicates, so the sort comes first.
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    // Cut after sorting, so the lowest UIDs stay: of 1 to 250, 201 and up wait for the next check.
    if (uids.size() > kMaxMessagesPerCheck) uids.resize(kMaxMessagesPerCheck);
    return uids;
}

// Reads one message; returns how many of its bounces were applied (and committed).
int read_message(mail::ImapConnection& imap, long long uid, db::UnitOfWork& uow,
                 const std::string& tenant_id, LocalMoment now, const SecretBox& secrets) {
    // One fetch serves both readings: the report test needs From, Subject and Content-Type,
    // which the reply check's fields include.
    const auto head = imap.uid_fetch(
        uid, std::string("(BODY.PEEK[HEADER.FIELDS (") + replies::kReplyHeaderFields + ")])");
    if (!head) return 0;  // gone since the search
    // Other messages are handed on with the header already fetched, and return 0 because replies
    // do not count as bounces.
    if (!header_block_is_candidate(*head)) {
        replies::check_reply(imap, uid, *head, uow, tenant_id, now, &secrets);
        return 0;
    }
    const auto whole = imap.uid_fetch(uid, "(BODY.PEEK[])");
    if (!whole) return 0;
    const int handled = apply_bounces(uow, tenant_id, parse_bounce_bytes(*whole));
    // Runs before the commit, so what it writes through uow is stored together with the bounces
    // that caused it.
    if (handled > 0) breaker::check_bounces(uow, tenant_id, now);
    // Needed even when no bounce matched, since the lookups alone can open a transaction that
    // would last into the next fetch.
    uow.commit();
    return handled;
}

// read_message, with a message the server refuses or that cannot be read passed over (logged,
// nothing of it kept). A failure of the connection, the database or the process is thrown:
// the messages after it have not been read.
int examine(mail::ImapConnection& imap, long long uid, db::UnitOfWork& uow,
            const std::string& tenant_id, LocalMoment now, const SecretBox& secrets) {
    // The handler order matters: SQLite::Exception is a std::exception too, and without its own
    // clause a database failure would be skipped like an unreadable message.
    try {
        return read_message(imap, uid, uow, tenant_id, now, secrets);
    } catch (const mail::MailError& e) {
        if (!mail::concerns_one_message(e)) throw;
        // Drops whatever this message had written, so the next commit cannot store half of it.
        uow.rollback();
        pass_over(tenant_id, uid, e);
    } catch (const SQLite::Exception&) {
        throw;
    } catch (const std::exception& e) {
        uow.rollback();
        pass_over(tenant_id, uid, e);
    }
    return 0;
}

// Reads the tenant again because the copy check_tenant loaded predates the mailbox pass, and
// replaces only the bounce entry of its options. A tenant that no longer exists is left alone.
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
    // Rounded down to the day, as IMAP's SINCE knows no time: 16 December 10:00 less 14 days gives
    // 2 December.
    const year_month_day day{floor<days>(now) - days(kFirstLookBackDays)};
    // IMAP wants English month names whatever the locale, hence a fixed table; December is month
    // 12 and index 11.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    std::snprintf(text, sizeof text, "SINCE %02u-%s-%04d", unsigned(day.day()),
                  kMonths[unsigned(day.month()) - 1], int(day.year()));
    return text;
}

bool header_block_is_candidate(const std::string& header_bytes) {
    // GMime must be initialised before decoded() calls into it.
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
    // Set before anything can fail, so a failed check records its time as well.
    state["checkedAt"] = local_stamp(now);
    int found = 0;
    // Where the pass got to: the UID bookkeeping moves only past messages read to their end.
    std::optional<std::string> validity;
    // Declared outside the try, like found and validity, so messages finished before a failure
    // still count.
    long long last_uid = 0;
    try {
        const auto stored = get_smtp(uow, secrets, tenant_id);
        // Ends the transaction of the reads above before the slow network work starts.
        uow.commit();
        if (stored.empty()) {
            throw mail::MailError("MissingAccountError",
                                  "送信用メールアカウント（SMTP）が未登録です");
        }
        const auto account = mail::read_mail_account(stored);
        const auto host = mail::imap_host_for(account);
        const auto [user, password] = mail::imap_login_for(account);
        const auto identity = host + ":" + std::to_string(account.imap_port) + ":" + user;
        // UIDs mean something only within one mailbox, so another host, port or user drops the
        // saved position.
        if (text(state, "account") != identity) {
            state.erase("lastUid");
            state.erase("uidValidity");
        }
        state["account"] = identity;

        auto imap = open ? open(host, account.imap_port) : mail::open_imap(host, account.imap_port);
        imap->login(user, password);
        validity = imap->examine_inbox();
        // A changed UIDVALIDITY voids the UIDs known so far; 0 then starts over with the date
        // search.
        last_uid = text(state, "uidValidity") == *validity ? number(state, "lastUid") : 0;
        for (const long long uid : new_uids(*imap, last_uid, now)) {
            found += examine(*imap, uid, uow, tenant_id, now, secrets);
            // Moved only once examine has returned, so a message that ends the pass is tried again
            // next time.
            last_uid = uid;
        }
        state["error"] = "";
        // Reached only by a completed pass; after a failure lastFound keeps its earlier value.
        state["lastFound"] = found;
    } catch (const std::exception& e) {
        // Must come before store_state, whose commit would otherwise store unfinished writes too.
        uow.rollback();
        const auto failure = mail::describe_failure(e);
        spdlog::warn("返送メールの確認に失敗: tenant={} {}", tenant_id, failure);
        state["error"] = failure;
    }
    // Unset when the failure came before the inbox was opened, such as a refused login; the
    // position in the state then stays untouched.
    if (validity) {
        state["uidValidity"] = *validity;
        state["lastUid"] = last_uid;
    }
    // A running total over all checks: 3 stored and 2 applied now give 5, even if the pass broke
    // off afterwards.
    state["found"] = number(state, "found") + found;
    store_state(uow, tenant_id, state);
    return state;
}

}  // namespace kovanta::bounces
