/*
 * Builds the company list and the activity history of the context's tenant as CSV text in memory.
 * Each export starts with a byte-order mark and a header, adds one row per record, and ends by
 * logging how many rows it wrote. As the log entry comes after the rows have been read, an
 * activity export does not contain the entry about itself.
 */
#include "app/services/exports/csv_exports.hpp"

#include <SQLiteCpp/Statement.h>

#include <ctime>
#include <set>
#include <unordered_map>

#include "app/access/activity_log.hpp"
#include "app/db/records/company.hpp"
#include "app/db/row.hpp"
#include "app/policy/contact_warnings.hpp"
#include "leadgen/csv/csv.hpp"
#include "leadgen/text/joined.hpp"
#include "platform/local_time.hpp"

namespace kovanta {

// Titles and cells are matched by position alone: the 21 cells in export_companies_csv have to
// keep this order.
const std::vector<std::string> kCompanyHeader = {
    "企業名",   "業種",         "住所",           "公式サイト",
    "電話番号", "FAX",          "メールアドレス", "問い合わせフォーム",
    "取得元",   "取得元の詳細", "きっかけ",       "ステータス",
    "担当者",   "次回架電",     "最終接触",       "営業お断り表記",
    "配信停止", "架電NG",       "タグ",           "担当者（先方）",
    "登録日時"};
const std::vector<std::string> kActivityHeader = {"日時", "担当者", "種類", "企業名", "内容"};

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Record values go through the defusing writer; the headers are constants and use the plain one.
std::string data_row(const std::vector<std::string>& cells) {
    return leadgen::defused_csv_row(cells);
}

// Each company's contact persons, in stored order, as "name department title phone email".
std::unordered_map<std::string, std::string> contact_cells(SQLite::Database& db,
                                                           const std::string& tenant_id) {
    SQLite::Statement q(db,
                        "SELECT company_id, name, department, title, phone, email FROM contacts "
                        "WHERE tenant_id = ? ORDER BY company_id, created_at, rowid");
    q.bind(1, tenant_id);
    // The map has no order, but each company's list keeps the order of the query, by creation time
    // and then rowid.
    std::unordered_map<std::string, std::vector<std::string>> persons;
    while (q.executeStep()) {
        std::vector<std::string> parts;
        // Column 0 is the company id and 1 to 5 are the parts. Empty parts are left out, so a
        // person with only a name and a phone gives "name phone" without extra blanks.
        for (int i = 1; i <= 5; ++i) {
            auto value = db::text_or(q.getColumn(i));
            if (!value.empty()) parts.push_back(std::move(value));
        }
        persons[q.getColumn(0).getString()].push_back(leadgen::joined(parts, " "));
    }
    std::unordered_map<std::string, std::string> cells;
    for (auto& [company, list] : persons) cells[company] = leadgen::joined(list, " / ");
    return cells;
}

std::vector<db::Company> selected(std::vector<db::Company> all,
                                  const std::optional<std::vector<std::string>>& ids) {
    // No list means all companies, while an empty list selects none.
    if (!ids) return all;
    std::unordered_map<std::string, size_t> by_id;
    for (size_t i = 0; i < all.size(); ++i) by_id[all[i].id] = i;
    std::vector<db::Company> picked;
    std::set<std::string> seen;
    for (const auto& id : *ids) {
        const auto it = by_id.find(id);
        // The insert fails for an id already taken, so the ids b, x, b, a with x unknown give b,
        // a.
        if (it != by_id.end() && seen.insert(id).second) picked.push_back(all[it->second]);
    }
    return picked;
}

}  // namespace

std::string export_companies_csv(Ctx& ctx, const std::optional<std::vector<std::string>>& ids) {
    auto& db = ctx.db.db();
    // The choice is made from the tenant's own list, so an id belonging to another tenant counts
    // as unknown.
    const auto companies = selected(db::list_companies(db, ctx.tenant.id), ids);
    // Contacts and suppressions are loaded once for the whole export, not queried again for each
    // company.
    const auto contacts = contact_cells(db, ctx.tenant.id);
    const auto suppressions = db::list_suppressions(db, ctx.tenant.id);
    std::string csv = kByteOrderMark + leadgen::csv_row(kCompanyHeader);
    for (const auto& c : companies) {
        const auto warnings = company_warnings(c, suppressions);
        const auto contact = contacts.find(c.id);
        csv += data_row({c.name,
                         c.industry,
                         c.address,
                         c.url,
                         leadgen::joined(c.phones, " / "),
                         leadgen::joined(c.faxes, " / "),
                         leadgen::joined(c.emails, " / "),
                         leadgen::joined(c.forms, " / "),
                         c.source,
                         c.source_detail,
                         c.trigger,
                         c.status,
                         c.owner,
                         c.next_call_at,
                         c.last_contact_at,
                         c.sales_refusal,
                         warnings.unsubscribed ? "あり" : "",
                         warnings.call_ng ? "あり" : "",
                         leadgen::joined(c.tags, " / "),
                         contact == contacts.end() ? "" : contact->second,
                         c.created_at});
    }
    // The entry belongs to no company, so a later activity export shows it with an empty company
    // name.
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "データ出力",
                 "企業一覧を CSV に出力（" + std::to_string(companies.size()) + " 社）",
                 ctx.user.name);
    return csv;
}

std::string export_activities_csv(Ctx& ctx, const std::optional<std::vector<std::string>>& ids) {
    auto& db = ctx.db.db();
    std::set<std::string> wanted;
    if (ids) wanted.insert(ids->begin(), ids->end());
    // The left join keeps activities without a company. The tenant condition sits in the join, so
    // a company of another tenant would give an empty name instead of dropping the row. The rowid
    // settles the order of equal times.
    SQLite::Statement q(db,
                        "SELECT a.id, a.at, a.user, a.type, coalesce(c.name, ''), a.detail FROM "
                        "activities a LEFT JOIN companies c ON c.id = a.company_id AND "
                        "c.tenant_id = a.tenant_id WHERE a.tenant_id = ? ORDER BY a.at DESC, "
                        "a.rowid DESC");
    q.bind(1, ctx.tenant.id);
    std::string csv = kByteOrderMark + leadgen::csv_row(kActivityHeader);
    size_t rows = 0;
    while (q.executeStep()) {
        // Testing ids first keeps "no list" (all rows) apart from an empty list (no rows).
        if (ids && !wanted.count(q.getColumn(0).getString())) continue;
        std::string at = db::text_or(q.getColumn(1));
        // Turns "2026-11-01T09:30:00" into "2026-11-01 09:30:00".
        if (const auto t = at.find('T'); t != std::string::npos) at[t] = ' ';
        csv += data_row({at, db::text_or(q.getColumn(2)), db::text_or(q.getColumn(3)),
                         db::text_or(q.getColumn(4)), db::text_or(q.getColumn(5))});
        // Counts rows written, so unknown ids in the request do not inflate the logged number.
        ++rows;
    }
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "データ出力",
                 "活動履歴を CSV に出力（" + std::to_string(rows) + " 件）", ctx.user.name);
    return csv;
}

// The name is exact to the minute, so two exports with the same base in one minute get the same
// name.
std::string export_file_name(const std::string& base) {
    return base + platform::format_local(std::chrono::system_clock::now(), "_%Y%m%d_%H%M.csv");
}

}  // namespace kovanta
