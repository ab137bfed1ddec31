/*
 * Turns database rows into the JSON objects the interface reads, for a list or for a single
 * record. Each kind of row has a column list for the SELECT and a field table with matching
 * positions; write_fields walks the two together and picks a column writer by type. Companies also
 * carry nested contacts and e-mail sources, which arrays_by_company renders beforehand as text and
 * company_out inserts raw. record_view ties these together for one id, and a query built elsewhere
 * must use the same column constants for its row to fit.
 */
#include "app/views/record_views.hpp"

#include "app/views/column_writer.hpp"
#include "app/views/email_source_views.hpp"

namespace kovanta {

// The order is a contract with kCompanyFields: item i here is written under key i there, so a
// column is added to both at the same place. The id must stay first, as company_out reads it from
// column 0. "trigger" is quoted because it is an SQL keyword.
const char* const kCompanyViewColumns =
    "id, name, industry, address, url, source, source_detail, \"trigger\", status, owner, phones, "
    "faxes, emails, forms, sales_refusal, unsubscribed, call_ng, analysis, call_memo, "
    "next_call_at, last_contact_at, api_cost_jpy, created_at, tags";
// company_id must stay second: contacts_by_company groups on column 1.
const char* const kContactViewColumns =
    "id, company_id, name, department, title, phone, email, note, created_at";
const char* const kCallViewColumns = "id, company_id, at, user, phone, result, note, next_at";
const char* const kMessageViewColumns =
    "id, company_id, channel, \"to\", subject, body, status, profile_id, scheduled_at, sent_at, "
    "approved_by, error";
const char* const kActivityViewColumns = "id, company_id, at, user, type, detail";
// The subquery gathers the job's companies as a JSON array in the last column; a job without any
// gets [], since an aggregate over no rows still returns one.
const char* const kJobViewColumns =
    "id, source, condition, status, processed, total, found, merged, started_at, finished_at, "
    "cost_jpy, user, error, kind, (SELECT json_group_array(company_id) FROM job_companies WHERE "
    "job_companies.job_id = jobs.id)";
const char* const kScheduleViewColumns =
    "id, name, source, params, frequency, weekday, time, enabled, last_run_at, next_run_at, user, "
    "last_result";
const char* const kProfileViewColumns =
    "id, name, service_name, target, strengths, cta, tone, signature, active";
const char* const kSuppressionViewColumns = "id, kind, value, reason, at, user";

namespace {

// Writes the columns of `row` under `keys`, each with its writer.
enum class As { kText, kInt, kBool, kTrue, kMoney, kArray, kObject, kObjectOrNull, kTextOrNull };
struct Field {
    const char* key;
    As as;
};

// N comes from the field table, so the loop covers exactly its entries. A SELECT with more columns
// has the rest ignored; with fewer, getColumn throws on the index out of range. Reordering one
// side alone raises no error and puts values under wrong keys.
template <size_t N>
void write_fields(JsonWriter& w, SQLite::Statement& row, const Field (&fields)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const auto column = row.getColumn(static_cast<int>(i));
        key(w, fields[i].key);
        switch (fields[i].as) {
            case As::kText:
                put_text(w, column);
                break;
            case As::kInt:
                put_int(w, column);
                break;
            case As::kBool:
                put_bool(w, column, false);
                break;
            case As::kTrue:
                // Null counts as true here: a row without the value stays enabled or active.
                put_bool(w, column, true);
                break;
            case As::kMoney:
                put_money(w, column);
                break;
            case As::kArray:
                put_raw_json(w, column, "[]");
                break;
            case As::kObject:
                put_raw_json(w, column, "{}");
                break;
            case As::kObjectOrNull:
                // A missing analysis or call memo is written as null, not {}, so a reader can tell
                // none from an empty one.
                put_raw_json(w, column, "null");
                break;
            case As::kTextOrNull:
                put_text_or_null(w, column);
                break;
        }
    }
}

constexpr Field kCompanyFields[] = {
    {"id", As::kText},
    {"name", As::kText},
    {"industry", As::kText},
    {"address", As::kText},
    {"url", As::kText},
    {"source", As::kText},
    {"sourceDetail", As::kText},
    {"trigger", As::kText},
    {"status", As::kText},
    {"owner", As::kText},
    {"phones", As::kArray},
    {"faxes", As::kArray},
    {"emails", As::kArray},
    {"forms", As::kArray},
    {"salesRefusal", As::kText},
    {"unsubscribed", As::kBool},
    {"callNg", As::kBool},
    {"analysis", As::kObjectOrNull},
    {"callMemo", As::kObjectOrNull},
    {"nextCallAt", As::kText},
    {"lastContactAt", As::kText},
    {"apiCostJpy", As::kMoney},
    {"createdAt", As::kText},
    {"tags", As::kArray},
};
constexpr Field kContactFields[] = {
    {"id", As::kText},         {"companyId", As::kText}, {"name", As::kText},
    {"department", As::kText}, {"title", As::kText},     {"phone", As::kText},
    {"email", As::kText},      {"note", As::kText},      {"createdAt", As::kText},
};
constexpr Field kCallFields[] = {
    {"id", As::kText},    {"companyId", As::kText}, {"at", As::kText},   {"user", As::kText},
    {"phone", As::kText}, {"result", As::kText},    {"note", As::kText}, {"nextAt", As::kText},
};
constexpr Field kMessageFields[] = {
    {"id", As::kText},     {"companyId", As::kText},  {"channel", As::kText},
    {"to", As::kText},     {"subject", As::kText},    {"body", As::kText},
    {"status", As::kText}, {"profileId", As::kText},  {"scheduledAt", As::kText},
    {"sentAt", As::kText}, {"approvedBy", As::kText}, {"error", As::kText},
};
// companyId keeps null apart from "", unlike the text fields around it.
constexpr Field kActivityFields[] = {
    {"id", As::kText},   {"companyId", As::kTextOrNull}, {"at", As::kText}, {"user", As::kText},
    {"type", As::kText}, {"detail", As::kText},
};
constexpr Field kJobFields[] = {
    {"id", As::kText},         {"source", As::kText},   {"condition", As::kText},
    {"status", As::kText},     {"processed", As::kInt}, {"total", As::kInt},
    {"found", As::kInt},       {"merged", As::kInt},    {"startedAt", As::kText},
    {"finishedAt", As::kText}, {"costJpy", As::kMoney}, {"user", As::kText},
    {"error", As::kText},      {"kind", As::kText},     {"companyIds", As::kArray},
};
constexpr Field kScheduleFields[] = {
    {"id", As::kText},        {"name", As::kText},      {"source", As::kText},
    {"params", As::kObject},  {"frequency", As::kText}, {"weekday", As::kInt},
    {"time", As::kText},      {"enabled", As::kTrue},   {"lastRunAt", As::kText},
    {"nextRunAt", As::kText}, {"user", As::kText},      {"lastResult", As::kText},
};
constexpr Field kProfileFields[] = {
    {"id", As::kText},     {"name", As::kText},       {"serviceName", As::kText},
    {"target", As::kText}, {"strengths", As::kArray}, {"cta", As::kText},
    {"tone", As::kText},   {"signature", As::kText},  {"active", As::kTrue},
};
constexpr Field kSuppressionFields[] = {
    {"id", As::kText},     {"kind", As::kText}, {"value", As::kText},
    {"reason", As::kText}, {"at", As::kText},   {"user", As::kText},
};

template <size_t N>
void object_out(JsonWriter& w, SQLite::Statement& row, const Field (&fields)[N]) {
    w.StartObject();
    write_fields(w, row, fields);
    w.EndObject();
}

// A rendered array of the company, or an empty one.
void array_of(JsonWriter& w, const std::unordered_map<std::string, std::string>* arrays,
              const std::string& company_id) {
    // A null map and a company absent from the map both give [], so the key is present for every
    // company.
    if (arrays) {
        if (const auto it = arrays->find(company_id); it != arrays->end()) {
            w.RawValue(it->second.data(), it->second.size(), rapidjson::kArrayType);
            return;
        }
    }
    w.RawValue("[]", 2, rapidjson::kArrayType);
}

}  // namespace

// Expects a row selected with kCompanyViewColumns. The two nested arrays follow the columns inside
// the same object, which is why object_out, closing it itself, cannot be used.
void company_out(JsonWriter& w, SQLite::Statement& row, const ContactsByCompany& contacts,
                 const EmailSourcesByCompany* email_sources) {
    w.StartObject();
    write_fields(w, row, kCompanyFields);
    const std::string id = row.getColumn(0).getString();
    key(w, "contacts");
    array_of(w, &contacts, id);
    key(w, "emailSources");
    array_of(w, email_sources, id);
    w.EndObject();
}

void contact_out(JsonWriter& w, SQLite::Statement& row) { object_out(w, row, kContactFields); }
void call_out(JsonWriter& w, SQLite::Statement& row) { object_out(w, row, kCallFields); }
void message_out(JsonWriter& w, SQLite::Statement& row) { object_out(w, row, kMessageFields); }
void activity_out(JsonWriter& w, SQLite::Statement& row) { object_out(w, row, kActivityFields); }
void job_out(JsonWriter& w, SQLite::Statement& row) { object_out(w, row, kJobFields); }
void schedule_out(JsonWriter& w, SQLite::Statement& row) { object_out(w, row, kScheduleFields); }
void profile_out(JsonWriter& w, SQLite::Statement& row) { object_out(w, row, kProfileFields); }
void suppression_out(JsonWriter& w, SQLite::Statement& row) {
    object_out(w, row, kSuppressionFields);
}

void user_out(JsonWriter& w, const db::User& u) {
    w.StartObject();
    key(w, "id");
    write_string(w, u.id);
    key(w, "name");
    write_string(w, u.name);
    key(w, "email");
    write_string(w, u.email);
    key(w, "role");
    write_string(w, u.role);
    key(w, "active");
    w.Bool(u.active);
    w.EndObject();
}

// An empty company_id means all companies of the tenant. The extra condition and its second bind
// depend on the same test, so placeholders and binds agree. Sorting by company first is what
// arrays_by_company relies on; stamp and rowid then fix the order within a company.
ContactsByCompany contacts_by_company(SQLite::Database& db, const std::string& tenant_id,
                                      const std::string& company_id) {
    std::string sql =
        std::string("SELECT ") + kContactViewColumns + " FROM contacts WHERE tenant_id = ?";
    if (!company_id.empty()) sql += " AND company_id = ?";
    sql += " ORDER BY company_id, created_at, rowid";
    SQLite::Statement q(db, sql);
    q.bind(1, tenant_id);
    if (!company_id.empty()) q.bind(2, company_id);
    return arrays_by_company(q, 1, contact_out);
}

// Makes one pass over rows already sorted by company, collecting elements in a buffer and closing
// the array when the id changes. For rows A, A, B the buffer holds "{..},{..}" when B arrives, A
// gets "[{..},{..}]", and B is stored by the last flush. Unsorted rows would lose data, as a
// company seen again replaces its earlier array. Companies without rows get no entry.
std::unordered_map<std::string, std::string> arrays_by_company(
    SQLite::Statement& q, int company_column, void (*write)(JsonWriter&, SQLite::Statement&)) {
    std::unordered_map<std::string, std::string> rendered;
    rapidjson::StringBuffer buffer;
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        std::string array;
        array.reserve(buffer.GetSize() + 2);
        array.push_back('[');
        array.append(buffer.GetString(), buffer.GetSize());
        array.push_back(']');
        rendered[current] = std::move(array);
        // Clearing lets the next company start from an empty buffer; the finished text was copied
        // above.
        buffer.Clear();
    };
    while (q.executeStep()) {
        const std::string company = q.getColumn(company_column).getString();
        if (company != current) {
            flush();
            current = company;
        } else {
            buffer.Put(',');
        }
        // A RapidJSON writer expects one root value, so each row gets a new one on the same buffer
        // and the commas between are put by hand.
        JsonWriter w(buffer);
        write(w, q);
    }
    flush();
    return rendered;
}

// Returns the record as the lists show it, or "" when the tenant has no row with this id. The
// tenant is part of the condition, so another tenant's id finds nothing.
std::string record_view(SQLite::Database& db, ViewKind kind, const std::string& tenant_id,
                        const std::string& id) {
    struct Source {
        const char* columns;
        const char* table;
        void (*write)(JsonWriter&, SQLite::Statement&);
    };
    // Indexed by the numeric value of ViewKind, so the entries must keep the enum's order.
    const Source sources[] = {
        {kCompanyViewColumns, "companies", nullptr},  // needs its contacts: written below
        {kContactViewColumns, "contacts", contact_out},
        {kCallViewColumns, "call_logs", call_out},
        {kMessageViewColumns, "messages", message_out},
        {kActivityViewColumns, "activities", activity_out},
        {kJobViewColumns, "jobs", job_out},
        {kScheduleViewColumns, "schedules", schedule_out},
        {kProfileViewColumns, "service_profiles", profile_out},
        {kSuppressionViewColumns, "suppressions", suppression_out},
    };
    const auto& source = sources[static_cast<int>(kind)];
    SQLite::Statement q(db, std::string("SELECT ") + source.columns + " FROM " + source.table +
                                " WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return "";
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    if (kind == ViewKind::kCompany) {
        const auto sources = email_sources_by_company(db, tenant_id, id);
        // The nested queries use their own statements, so q stays on its row while they run; the
        // company id limits both to this record.
        company_out(w, q, contacts_by_company(db, tenant_id, id), &sources);
    } else {
        source.write(w, q);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace kovanta
