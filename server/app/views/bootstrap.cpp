/*
 * Renders one account's data into a single JSON object for the interface and computes the entity
 * tag that tells whether it may have changed. bootstrap_snapshot opens the object and appends each
 * section in turn to one buffer; the record lists come from a generic tenant-bound query, while
 * companies, options and statistics have writers of their own. The snapshot reads through the
 * caller's unit of work. snapshot_tag stands apart, with its own watching connection and state
 * shared by all callers under a mutex, and needs only the database file.
 */
#include "app/views/bootstrap.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "app/policy/sending_rules.hpp"
#include "app/services/send_queue/circuit_breaker.hpp"
#include "app/views/column_writer.hpp"
#include "app/views/email_source_views.hpp"
#include "app/views/held_reply_views.hpp"
#include "app/views/record_views.hpp"
#include "app/views/reply_stats.hpp"
#include "app/views/send_pause_view.hpp"
#include "app/views/service_views.hpp"
#include "app/views/settings_views.hpp"
#include "app/views/snapshot_aggregates.hpp"

namespace kovanta {

namespace {

using RowWriter = void (*)(JsonWriter&, SQLite::Statement&);

// Columns, table and order are pasted into the SQL, so they must be fixed text from the code; only
// the tenant is bound. The column list must be the one `write` expects, since it reads by
// position. As `order` comes last, a caller can append a LIMIT to it.
void list_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id,
              const char* columns, const char* table, const std::string& order, RowWriter write) {
    SQLite::Statement q(db, std::string("SELECT ") + columns + " FROM " + table +
                                " WHERE tenant_id = ? ORDER BY " + order);
    q.bind(1, tenant_id);
    w.StartArray();
    while (q.executeStep()) write(w, q);
    w.EndArray();
}

// Both maps are filled before the row loop, so each company costs two lookups rather than two more
// queries. Newest comes first, and rowid settles equal stamps.
void companies_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id) {
    const auto contacts = contacts_by_company(db, tenant_id);
    const auto sources = email_sources_by_company(db, tenant_id);
    SQLite::Statement q(db, std::string("SELECT ") + kCompanyViewColumns +
                                " FROM companies WHERE tenant_id = ? ORDER BY created_at DESC, "
                                "rowid DESC");
    q.bind(1, tenant_id);
    w.StartArray();
    while (q.executeStep()) company_out(w, q, contacts, &sources);
    w.EndArray();
}

// A stored option object reduced to the listed keys that are present.
void reduced_out(JsonWriter& w, const nlohmann::json& options, const char* name,
                 std::initializer_list<const char*> keys) {
    // With keys {"to", "error"}, a stored {"error": "x", "other": 1} becomes {"error": "x"}. The
    // ordered type keeps the listed order; a missing or non-object option gives {}.
    nlohmann::ordered_json reduced = nlohmann::ordered_json::object();
    const auto it = options.find(name);
    if (it != options.end() && it->is_object()) {
        for (const char* k : keys) {
            if (it->contains(k)) reduced[k] = (*it)[k];
        }
    }
    write_raw(w, reduced);
}

template <typename Fallback>
void option_or(JsonWriter& w, const nlohmann::json& options, const char* name,
               const Fallback& fallback) {
    // Presence decides, not the value: a stored null or empty list is written as it is and hides
    // the fallback.
    if (options.contains(name)) {
        write_raw(w, options[name]);
    } else {
        write_raw(w, nlohmann::json(fallback));
    }
}

void options_out(JsonWriter& w, SQLite::Database& db, const db::Tenant& tenant,
                 const leadgen::AppConfig& base) {
    // Options stored as anything but an object count as empty here; limits_of reads the tenant
    // itself.
    const auto& options = tenant.options.is_object() ? tenant.options : nlohmann::json::object();
    w.StartObject();
    key(w, "sendVia");
    option_or(w, options, "sendVia", std::string("smtp"));
    key(w, "bounce");
    reduced_out(w, options, "bounce", {"checkedAt", "error", "found", "lastFound"});
    key(w, "mailTest");
    reduced_out(w, options, "mailTest", {"to", "sentAt", "status", "error", "receivedAt"});
    const auto limits = breaker::limits_of(tenant);
    key(w, "breakerBounceCount");
    w.Int64(limits.bounce_count);
    key(w, "breakerBounceWindow");
    w.Int64(limits.bounce_window);
    key(w, "breakerFailureStreak");
    w.Int64(limits.failure_streak);
    key(w, "sendPause");
    send_pause_out(w, db, tenant.id);
    key(w, "model");
    option_or(w, options, "model", base.generation.model);
    key(w, "fallbackModels");
    option_or(w, options, "fallbackModels", base.generation.fallback_models);
    key(w, "excludedDomains");
    option_or(w, options, "excludedDomains", base.search.excluded_domains);
    key(w, "pricing");
    w.StartObject();
    key(w, "usdJpy");
    w.Double(base.pricing.usd_jpy);
    key(w, "geminiModels");
    write_raw(w, nlohmann::json(base.pricing.gemini_models));
    key(w, "serperUsdPerCredit");
    w.Double(base.pricing.serper_usd_per_credit);
    w.EndObject();
    w.EndObject();
}

}  // namespace

std::shared_ptr<rapidjson::StringBuffer> bootstrap_snapshot(Ctx& ctx, const AppContext& app,
                                                            Clock::time_point now) {
    auto& db = ctx.db.db();
    const auto& tenant = ctx.tenant;
    const auto& id = tenant.id;
    // Room for the last snapshot and a little more: growing a large buffer step by step copies
    // it several times over.
    static std::atomic<std::size_t> last_size{0};
    // Say the last snapshot took 8,000,000 bytes: this one reserves 9,000,000. The first call, and
    // any after a small snapshot, gets 65,536.
    auto buffer = std::make_shared<rapidjson::StringBuffer>(
        nullptr, std::max<std::size_t>(64 * 1024, last_size.load() + last_size.load() / 8));
    JsonWriter w(*buffer);
    w.StartObject();
    key(w, "me");
    user_out(w, ctx.user);
    key(w, "tenant");
    w.StartObject();
    company_fields_out(w, tenant);
    w.EndObject();
    key(w, "setupDone");
    w.Bool(tenant.setup_done);
    key(w, "unsubscribeMode");
    write_string(w, app.settings.unsubscribe_mode);
    key(w, "companies");
    companies_out(w, db, id);
    key(w, "callLogs");
    list_out(w, db, id, kCallViewColumns, "call_logs", "at DESC, rowid DESC", call_out);
    key(w, "messages");
    list_out(w, db, id, kMessageViewColumns, "messages", "rowid", message_out);
    key(w, "activities");
    list_out(w, db, id, kActivityViewColumns, "activities",
             "at DESC, id ASC LIMIT " + std::to_string(kSnapshotActivities), activity_out);
    key(w, "jobs");
    list_out(w, db, id, kJobViewColumns, "jobs",
             "started_at DESC, rowid DESC LIMIT " + std::to_string(kSnapshotJobs), job_out);
    key(w, "schedules");
    list_out(w, db, id, kScheduleViewColumns, "schedules", "time ASC, rowid", schedule_out);
    key(w, "profiles");
    list_out(w, db, id, kProfileViewColumns, "service_profiles", "rowid", profile_out);
    key(w, "suppressions");
    list_out(w, db, id, kSuppressionViewColumns, "suppressions", "at DESC, rowid DESC",
             suppression_out);
    key(w, "services");
    services_out(w, db, id);
    key(w, "users");
    w.StartArray();
    for (const auto& user : db::list_users(db, id)) user_out(w, user);
    w.EndArray();
    key(w, "rules");
    write_raw(w, rules_of(tenant));
    key(w, "budget");
    write_raw(w, budget_of(tenant));
    key(w, "usage");
    usage_rows_out(w, db, id);
    key(w, "teamStats");
    // The same `now` goes to both statistics, here and under replyStats, so both are taken as of
    // one moment.
    team_stats_out(w, db, id, now);
    key(w, "options");
    options_out(w, db, tenant, app.base_config);
    // Our additions after the documented keys: the dashboard's count of new replies, and the
    // replies held for the user's decision.
    key(w, "replyStats");
    reply_stats_out(w, db, id, now);
    key(w, "heldReplies");
    held_replies_out(w, db, id);
    w.EndObject();
    // The size is shared by all accounts and serves only as a guess for the next call's capacity.
    last_size = buffer->GetSize();
    return buffer;
}

std::string snapshot_tag(const std::string& database_file, Clock::time_point now) {
    // PRAGMA data_version on a connection that never writes changes exactly when another
    // connection has committed; each change moves the generation on.
    static std::mutex mutex;
    static std::unique_ptr<SQLite::Database> watcher;
    static std::string watched;
    static long long last_version = -1;
    static unsigned long long generation = 0;
    // The generation restarts at zero with the process, so this start value helps tell the tags of
    // separate runs apart.
    static const auto started = std::chrono::steady_clock::now().time_since_epoch().count();
    std::lock_guard lock(mutex);
    // A different file gets a new connection, and -1 makes its first reading count as a change.
    // The generation is not reset, so tags given for the previous file do not return. If opening
    // throws, the old connection and path stay in place.
    if (!watcher || watched != database_file) {
        watcher = std::make_unique<SQLite::Database>(database_file, SQLite::OPEN_READONLY);
        watched = database_file;
        last_version = -1;
    }
    const long long version = watcher->execAndGet("PRAGMA data_version").getInt64();
    if (version != last_version) {
        last_version = version;
        ++generation;
    }
    // With start 5000 and generation 3 the tag is "5000-3-" plus the stamp, inside the double
    // quotes that an HTTP entity tag requires.
    return "\"" + std::to_string(started) + "-" + std::to_string(generation) + "-" +
           format_stamp(now) + "\"";
}

}  // namespace kovanta
