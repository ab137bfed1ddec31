/*
 * Builds the report data of one tenant for a range of days from the database. A Collector is set
 * up with one row per day and the bounds of the range; each pass then scans one table and adds to
 * shared totals, day rows, user rows and tallies. The results are read out only after all passes
 * have run. The status counts are the exception: they show the companies as they stand now,
 * whatever the range.
 */
#include "app/services/reports/collect.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "app/access/activity_log.hpp"
#include "app/db/records/company_status.hpp"
#include "app/db/row.hpp"

namespace kovanta::reports {

namespace {

constexpr const char* kAppointment = "アポ獲得";
// The arrow is part of the mark, so a change to 受注 matches while a change away from it (受注 → …)
// does not.
constexpr const char* kWonMark = "→ 受注";

// Names in order of first occurrence, then largest count first; equal counts keep that order.
class Tally {
  public:
    void add(const std::string& name) {
        // The map holds positions, not pointers, because rows_ may move as it grows. A new name
        // gets the current size, which is where the next line appends it.
        auto [it, inserted] = index_.try_emplace(name, rows_.size());
        if (inserted) rows_.emplace_back(name, 0);
        ++rows_[it->second].second;
    }
    std::vector<CountRow> largest_first() const {
        // Sorts a copy; sorting rows_ itself would make the positions in index_ wrong.
        std::vector<CountRow> rows = rows_;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CountRow& a, const CountRow& b) { return a.second > b.second; });
        return rows;
    }

  private:
    std::vector<CountRow> rows_;
    std::unordered_map<std::string, size_t> index_;
};

// One row per user name, made on first mention, so a name found only in the logs gets a row too,
// and users with the same name share one.
class UserTable {
  public:
    // The reference holds only until the next call, which may add a row and move the others.
    UserRow& row(const std::string& name) {
        auto [it, inserted] = index_.try_emplace(name, rows_.size());
        if (inserted) rows_.push_back(UserRow{.user = name});
        return rows_[it->second];
    }
    std::vector<UserRow> sorted() const {
        std::vector<UserRow> rows = rows_;
        std::sort(rows.begin(), rows.end(), [](const UserRow& a, const UserRow& b) {
            // Names are unique here, so the order is fully determined without a stable sort. The
            // total counts activities, not calls: a user who only made calls has 0 and is placed
            // by name among the others with 0.
            return a.total != b.total ? a.total > b.total : a.user < b.user;
        });
        return rows;
    }

  private:
    std::vector<UserRow> rows_;
    std::unordered_map<std::string, size_t> index_;
};

struct Totals {
    long long new_companies = 0;
    long long calls = 0;
    long long reached = 0;
    long long appointments = 0;
    long long sent = 0;
    long long failed = 0;
    long long forms = 0;
    long long won = 0;
    long long unsubscribed = 0;
    // Kept with its fraction; summary() rounds it once at the end.
    double cost = 0.0;
};

// Everything counted over one range; each read_* pass scans one table.
class Collector {
  public:
    // Both dates are included. Every day gets a row up front, so days without events still appear
    // as zeros.
    Collector(SQLite::Database& db, std::string tenant_id, Date first, Date last)
        : db_(db), tenant_id_(std::move(tenant_id)) {
        const std::chrono::sys_days end{last};
        for (std::chrono::sys_days d{first}; d <= end; d += std::chrono::days{1}) {
            day_index_.emplace(iso_date(d), daily_.size());
            daily_.push_back(DailyRow{.date = iso_date(d)});
        }
        from_ = iso_date(first) + "T00:00";
        // The end bound is the start of the day after the last and is excluded by the queries. A
        // range of 2025-01-01 to 2025-01-31 runs from 2025-01-01T00:00 to before 2025-02-01T00:00,
        // compared as text.
        to_ = iso_date(end + std::chrono::days{1}) + "T00:00";
    }

    // Gives active users a row of zeros even if they did nothing in the range. Inactive users
    // appear only through their calls or activities.
    void start_users(const std::vector<db::User>& users) {
        for (const auto& u : users) {
            if (u.active) users_.row(u.name);
        }
    }

    void read_calls() {
        // The order by time decides which result is seen first, and so how results with equal
        // counts are listed.
        auto q = in_range(
            "SELECT at, user, result FROM call_logs WHERE tenant_id = ? AND at >= ? "
            "AND at < ? ORDER BY at, rowid");
        while (q.executeStep()) {
            const std::string result = db::text_or(q.getColumn(2));
            const bool appointment = result == kAppointment;
            ++totals_.calls;
            // Reached is defined by exclusion, so a new kind of result counts as reached until it
            // is named here.
            if (result != "不在" && result != "番号違い") ++totals_.reached;
            if (appointment) ++totals_.appointments;
            call_results_.add(result);
            // A stamp that names no day of the range is left out of the daily row only; the totals
            // and the user still count it.
            if (DailyRow* day = day_of(q.getColumn(0))) {
                ++day->calls;
                if (appointment) ++day->appointments;
            }
            UserRow& user = users_.row(db::text_or(q.getColumn(1)));
            ++user.calls;
            if (appointment) ++user.appointments;
        }
    }

    void read_mails() {
        auto q = in_range(
            "SELECT sent_at, status FROM messages WHERE tenant_id = ? AND sent_at >= ? AND "
            "sent_at < ? AND channel = 'email' AND status IN ('送信済み', '失敗')");
        while (q.executeStep()) {
            // Failed mails go into their own total and never into the daily row, which holds sent
            // mails only.
            if (db::text_or(q.getColumn(1)) == "失敗") {
                ++totals_.failed;
                continue;
            }
            ++totals_.sent;
            if (DailyRow* day = day_of(q.getColumn(0))) ++day->mails;
        }
    }

    void read_activities() {
        auto q = in_range(
            "SELECT user, type, detail FROM activities WHERE tenant_id = ? AND at >= ? AND at < ? "
            "ORDER BY at, rowid");
        while (q.executeStep()) {
            const std::string user = db::text_or(q.getColumn(0));
            const std::string type = db::text_or(q.getColumn(1));
            const bool won = type == "ステータス変更" &&
                             db::text_or(q.getColumn(2)).find(kWonMark) != std::string::npos;
            if (type == "フォーム送信") ++totals_.forms;
            if (type == "配信停止") ++totals_.unsubscribed;
            if (won) ++totals_.won;
            // System entries count in the totals above but get no user row, so this has to stay
            // after the totals.
            if (user == kSystemUser) continue;
            UserRow& row = users_.row(user);
            // Every type of activity raises the total, including those without a column. A won
            // deal is also a status change, so it raises three counters of the user.
            ++row.total;
            if (type == "メール承認") ++row.mails_approved;
            if (type == "フォーム送信") ++row.forms_sent;
            if (type == "ステータス変更") ++row.status_changes;
            if (won) ++row.won;
        }
    }

    void read_new_companies() {
        auto q = in_range(
            "SELECT created_at, source FROM companies WHERE tenant_id = ? AND created_at >= ? AND "
            "created_at < ? ORDER BY created_at, rowid");
        while (q.executeStep()) {
            ++totals_.new_companies;
            // A company without a source is counted as entered by hand.
            sources_.add(db::text_or(q.getColumn(1), "手入力"));
            if (DailyRow* day = day_of(q.getColumn(0))) ++day->leads;
        }
    }

    // SQLite's total() gives 0.0 when no record matches, where sum() would give NULL.
    void read_cost() {
        auto q = in_range(
            "SELECT total(jpy) FROM usage_records WHERE tenant_id = ? AND at >= ? AND at < ?");
        if (q.executeStep()) totals_.cost = db::real_or(q.getColumn(0));
    }

    // Not limited to the range. GROUP BY 1 groups by the coalesced value, so companies without a
    // status are counted together with 未着手.
    std::vector<CountRow> current_statuses() {
        SQLite::Statement q(db_,
                            "SELECT coalesce(status, '未着手'), count(*) FROM companies WHERE "
                            "tenant_id = ? GROUP BY 1");
        q.bind(1, tenant_id_);
        std::unordered_map<std::string, long long> counts;
        while (q.executeStep()) counts[q.getColumn(0).getString()] = q.getColumn(1).getInt64();
        std::vector<CountRow> rows;
        // The fixed list sets the order. A status that no company has is created as 0 by the
        // lookup, and a stored status outside the list gets no row.
        for (const char* status : kCompanyStatuses) rows.emplace_back(status, counts[status]);
        return rows;
    }

    // Has to run after the read passes, since it only formats their totals. The rates are shares
    // of all calls: 3 reached of 4 gives 75.0%.
    std::vector<SummaryRow> summary() const {
        const Totals& t = totals_;
        return {
            {"新規リード", t.new_companies, "期間内に登録された企業"},
            {"架電", t.calls,
             "つながった率 " + rate_text(t.reached, t.calls) + "（不在・番号違いを除く）"},
            {"アポ獲得", t.appointments, "架電あたり " + rate_text(t.appointments, t.calls)},
            {"メール送信", t.sent, "送信失敗・返送 " + std::to_string(t.failed) + " 件"},
            {"フォーム送信", t.forms, "担当者が送信済みにした件数"},
            {"受注", t.won, "ステータスを「受注」に変更した件数"},
            {"配信停止", t.unsubscribed, "配信停止リストへの登録"},
            // nearbyint rounds halves to the even neighbour in the default rounding mode.
            {"API料金（目安）", static_cast<long long>(std::nearbyint(t.cost)),
             "円（Serper・Gemini など。請求は各サービスから）"},
        };
    }

    // Moves the rows out, so it can be used once and only after all reading: day_of would
    // otherwise point into an emptied vector.
    std::vector<DailyRow> take_daily() { return std::move(daily_); }
    std::vector<UserRow> users() const { return users_.sorted(); }
    std::vector<CountRow> call_results() const { return call_results_.largest_first(); }
    std::vector<CountRow> sources() const { return sources_.largest_first(); }

  private:
    // The SQL must have exactly three placeholders in this order: tenant, start, end. Binding the
    // tenant here keeps each pass within one tenant's rows.
    SQLite::Statement in_range(const char* sql) {
        SQLite::Statement q(db_, sql);
        q.bind(1, tenant_id_);
        q.bind(2, from_);
        q.bind(3, to_);
        return q;
    }

    // The row of the stamp's day; none for a stamp whose first ten characters name no day of the
    // range (a malformed stamp can still sort inside it).
    DailyRow* day_of(const SQLite::Column& stamp) {
        const std::string text = db::text_or(stamp);
        auto it = day_index_.find(text.substr(0, std::min<size_t>(10, text.size())));
        // The pointer stays valid while the passes run, because daily_ does not grow after the
        // constructor.
        return it == day_index_.end() ? nullptr : &daily_[it->second];
    }

    // Only a reference, so the database has to outlive the collector.
    SQLite::Database& db_;
    std::string tenant_id_;
    std::string from_;
    std::string to_;
    std::vector<DailyRow> daily_;
    std::unordered_map<std::string, size_t> day_index_;
    Totals totals_;
    UserTable users_;
    Tally call_results_;
    Tally sources_;
};

}  // namespace

// A share of nothing is shown as a dash, not as 0 %. 1 of 3 gives "33.3%".
std::string rate_text(long long n, long long d) {
    if (d == 0) return "—";
    char text[48];
    std::snprintf(text, sizeof text, "%.1f%%",
                  static_cast<double>(n) / static_cast<double>(d) * 100.0);
    return text;
}

// All passes run before the first result is taken. Their order among themselves does not matter,
// as each adds to its own counters or finds rows by name or day.
ReportData build_report(db::UnitOfWork& uow, const db::Tenant& tenant, Date first, Date last,
                        Clock::time_point now) {
    SQLite::Database& db = uow.db();
    Collector c(db, tenant.id, first, last);
    c.start_users(db::list_users(db, tenant.id));
    c.read_calls();
    c.read_mails();
    c.read_activities();
    c.read_new_companies();
    c.read_cost();

    ReportData data;
    data.tenant = tenant.name;
    data.start = first;
    data.end = last;
    data.generated_at = format_stamp(now);
    // Position 10 follows the ten characters of the date, so date and time are separated by a
    // space.
    data.generated_at[10] = ' ';
    data.summary = c.summary();
    data.statuses = c.current_statuses();
    data.users = c.users();
    data.call_results = c.call_results();
    data.sources = c.sources();
    data.daily = c.take_daily();
    return data;
}

}  // namespace kovanta::reports
