/*
 * Renders table definitions held as C++ data into SQLite DDL and brings an older database up to
 * them. create_schema() has to run before ensure_columns(): the first makes the missing tables,
 * the second adds columns to tables that were already there and then builds the composite indexes,
 * which need the messages table. Both decide what to do from the columns the database reports at
 * that moment. Each has its own transaction, so when the second fails the work of the first stays
 * stored.
 */
#include "app/db/schema.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <set>

namespace kovanta::db {

namespace {

// The PRIMARY KEY clause comes from the name "id" in create_table_sql(), not from a flag here. The
// key brings its own index, so `indexed` stays false.
ColumnDef id() { return {"id", "VARCHAR(32)", false, false, ""}; }
// SQLite doesn't index the child side of a foreign key by itself. The index serves filters by
// tenant and the search for child rows when a parent is deleted.
ColumnDef tenant_id() { return {"tenant_id", "VARCHAR(32)", false, true, "tenants.id"}; }
ColumnDef company_id() { return {"company_id", "VARCHAR(32)", false, true, "companies.id"}; }
// SQLite gives VARCHAR(n) text affinity and doesn't enforce the length, so a longer value is
// stored whole.
ColumnDef text(const char* name, int length) {
    return {name, "VARCHAR(" + std::to_string(length) + ")", false, false, ""};
}
// For columns with neither index nor reference. No DEFAULT is written for any column, so an insert
// into a freshly created table must supply each one that isn't nullable.
ColumnDef of(const char* name, const char* type, bool nullable = false) {
    return {name, type, nullable, false, ""};
}
// Sixteen characters hold "YYYY-MM-DDTHH:MM". The column is NOT NULL, so a time that isn't known
// yet has to be stored as empty text rather than null.
ColumnDef stamp(const char* name) { return text(name, 16); }

// Each entry gives name, columns and unique constraints. A column added here reaches existing
// databases through ensure_columns(), but a changed type, nullability, reference or unique
// constraint affects only tables created afterwards. The reference decides what blocks a delete:
// with foreign keys on, a contacts row keeps its company from being deleted, while an activities
// row doesn't, because its company_id is indexed but refers to nothing.
std::vector<TableDef> build_tables() {
    return {
        {"tenants",
         {id(), text("name", 200), text("address", 300), text("phone", 50), text("email", 200),
          of("setup_done", "BOOLEAN"), of("suspended", "BOOLEAN", true), of("notes", "TEXT", true),
          of("rules", "JSON"), of("budget", "JSON"), of("options", "JSON"), stamp("created_at")},
         {}},
        {"users",
         {id(), tenant_id(), text("name", 100), text("email", 200), text("password_hash", 300),
          text("role", 20), of("active", "BOOLEAN")},
         {{"email"}}},
        {"companies",
         {id(),
          tenant_id(),
          text("lead_key", 300),
          text("name", 200),
          text("industry", 100),
          text("address", 300),
          text("url", 500),
          text("source", 30),
          text("source_detail", 200),
          text("trigger", 100),
          text("status", 20),
          text("owner", 100),
          of("phones", "JSON"),
          of("faxes", "JSON"),
          of("emails", "JSON"),
          of("forms", "JSON"),
          text("sales_refusal", 300),
          of("unsubscribed", "BOOLEAN"),
          of("call_ng", "BOOLEAN"),
          of("analysis", "JSON", true),
          of("call_memo", "JSON", true),
          text("site_title", 300),
          of("site_excerpt", "TEXT"),
          stamp("next_call_at"),
          stamp("last_contact_at"),
          of("api_cost_jpy", "FLOAT"),
          of("tags", "JSON"),
          stamp("created_at")},
         {{"tenant_id", "lead_key"}}},
        {"contacts",
         {id(), tenant_id(), company_id(), text("name", 100), text("department", 100),
          text("title", 100), text("phone", 50), text("email", 200), of("note", "TEXT"),
          stamp("created_at")},
         {}},
        // The site page each collected e-mail address was read on; typed addresses have none.
        {"email_sources",
         {id(), tenant_id(), company_id(), text("email", 200), text("page_url", 500),
          stamp("found_at")},
         {{"company_id", "email", "page_url"}}},
        {"lead_aliases",
         {id(), tenant_id(), text("lead_key", 300), company_id(), text("reason", 50),
          stamp("created_at")},
         {{"tenant_id", "lead_key"}}},
        {"call_logs",
         {id(), tenant_id(), company_id(), stamp("at"), text("user", 100), text("phone", 50),
          text("result", 50), of("note", "TEXT"), stamp("next_at")},
         {}},
        {"messages",
         {id(),
          tenant_id(),
          company_id(),
          text("channel", 10),
          text("to", 500),
          text("subject", 300),
          of("body", "TEXT"),
          text("status", 20),
          text("profile_id", 32),
          stamp("scheduled_at"),
          stamp("sent_at"),
          text("approved_by", 100),
          text("error", 500),
          {"unsubscribe_token", "VARCHAR(40)", false, true, ""},
          // The Message-ID a sent e-mail carried, so replies can be traced to it.
          {"rfc_message_id", "VARCHAR(300)", true, true, ""}},
         {}},
        {"activities",
         {id(),
          tenant_id(),
          {"company_id", "VARCHAR(32)", true, true, ""},
          stamp("at"),
          text("user", 100),
          text("type", 20),
          of("detail", "TEXT")},
         {}},
        {"jobs",
         {id(), tenant_id(), text("kind", 20), text("source", 30), text("condition", 300),
          of("params", "JSON"), text("status", 10), of("processed", "INTEGER"),
          of("total", "INTEGER"), of("found", "INTEGER"), of("merged", "INTEGER"),
          stamp("started_at"), stamp("finished_at"), of("cost_jpy", "FLOAT"), text("user", 100),
          text("error", 500), of("pending_company_id", "VARCHAR(32)", true)},
         {}},
        {"service_profiles",
         {id(), tenant_id(), text("name", 100), text("service_name", 200), text("target", 300),
          of("strengths", "JSON"), text("cta", 300), text("tone", 300), of("signature", "TEXT"),
          of("active", "BOOLEAN")},
         {}},
        {"suppressions",
         {id(), tenant_id(), text("kind", 20), text("value", 300), text("reason", 30), stamp("at"),
          text("user", 100)},
         {}},
        {"credentials",
         {id(), tenant_id(), text("key", 20), of("encrypted_value", "TEXT"), text("masked", 100),
          text("status", 20), stamp("last_checked_at"), text("message", 300)},
         {{"tenant_id", "key"}}},
        {"schedules",
         {id(), tenant_id(), text("name", 100), text("source", 30), of("params", "JSON"),
          text("frequency", 10), of("weekday", "INTEGER"), text("time", 5),
          of("enabled", "BOOLEAN"), stamp("last_run_at"), stamp("next_run_at"), text("user_id", 32),
          text("user", 100), text("last_result", 300)},
         {}},
        // A send under way: written and committed before the mail leaves, removed with its outcome.
        // A row found by a later pass belongs to a send that a process end interrupted.
        {"send_attempts", {id(), tenant_id(), stamp("started_at")}, {}},
        // Replies already applied, by their own Message-ID: a pass that ends before it records
        // its place, or two passes at once, must not apply one twice.
        {"handled_replies",
         {id(), tenant_id(), text("reply_message_id", 300), stamp("handled_at")},
         {{"tenant_id", "reply_message_id"}}},
        // Replies that may ask to stop mail, held until the user decides: no mail goes to either
        // address meanwhile. A decision deletes the row; its activity keeps the record.
        {"held_replies",
         {id(),
          tenant_id(),
          {"company_id", "VARCHAR(32)", true, true, ""},
          text("message_id", 32),
          text("address", 300),
          text("from_address", 300),
          text("subject", 300),
          of("text", "TEXT"),
          stamp("received_at"),
          text("model_reason", 300)},
         {}},
        // Each tenant's circuit breaker, keyed by the tenant id: a pause outlasts restarts.
        {"send_breakers",
         {id(), tenant_id(), of("failure_streak", "INTEGER"), stamp("paused_at"),
          text("reason", 500), stamp("resumed_at")},
         {}},
        // The companies each collection job stored or merged into, for "the results of a job".
        {"job_companies",
         {id(), tenant_id(), {"job_id", "VARCHAR(32)", false, true, ""}, text("company_id", 32)},
         {{"job_id", "company_id"}}},
        {"usage_records",
         {id(), tenant_id(), text("job_id", 32), text("company_id", 32), stamp("at"),
          text("service", 30), of("units", "FLOAT"), of("usd", "FLOAT"), of("jpy", "FLOAT"),
          text("detail", 300)},
         {}},
    };
}

// Some names are SQL keywords, such as "to" in messages and "trigger" in companies, and would be
// syntax errors without the quotes.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Indexes over several columns, for the worker's send pass that runs every cycle.
const char* const kCompositeIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_messages_queue"
    " ON messages (tenant_id, status, channel, scheduled_at)",
    "CREATE INDEX IF NOT EXISTS ix_messages_sent ON messages (tenant_id, status, channel, sent_at)",
};

// Writes every column and constraint with a trailing comma and cuts the last one at the end. For
// send_attempts the parts are "id" VARCHAR(32) NOT NULL PRIMARY KEY, then "tenant_id" VARCHAR(32)
// NOT NULL, "started_at" VARCHAR(16) NOT NULL and FOREIGN KEY ("tenant_id") REFERENCES "tenants"
// ("id").
std::string create_table_sql(const TableDef& table) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quoted(table.name) + " (\n";
    for (const auto& c : table.columns) {
        sql += "  " + quoted(c.name) + " " + c.type + (c.nullable ? "" : " NOT NULL");
        if (c.name == "id") sql += " PRIMARY KEY";
        sql += ",\n";
    }
    for (const auto& columns : table.unique) {
        sql += "  UNIQUE (";
        // The separator goes before each name but the first, as in UNIQUE ("tenant_id",
        // "lead_key").
        for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + quoted(columns[i]);
        sql += "),\n";
    }
    // A second pass over the columns, since SQLite accepts table constraints only after the last
    // column definition.
    for (const auto& c : table.columns) {
        if (c.references.empty()) continue;
        // "companies.id" splits at position 9 into the table "companies" and the column "id"; a
        // reference must contain the dot.
        const auto dot = c.references.find('.');
        sql += "  FOREIGN KEY (" + quoted(c.name) + ") REFERENCES " +
               quoted(c.references.substr(0, dot)) + " (" + quoted(c.references.substr(dot + 1)) +
               "),\n";
    }
    // Relies on at least one column; otherwise this would cut into the opening parenthesis.
    sql.erase(sql.size() - 2);  // the last ",\n"
    return sql + "\n)";
}

// A table that doesn't exist yields no rows and so an empty set, which ensure_columns() takes as
// the sign of a missing table.
std::set<std::string> existing_columns(SQLite::Database& db, const std::string& table) {
    std::set<std::string> names;
    SQLite::Statement query(db, "SELECT name FROM pragma_table_info(?)");
    query.bind(1, table);
    while (query.executeStep()) names.insert(query.getColumn(0).getString());
    return names;
}

// IF NOT EXISTS goes by the name alone, for example ix_companies_tenant_id, so repeated starts
// pass here without change, and an index already under that name stays whatever it covers.
void create_index(SQLite::Database& db, const TableDef& table, const ColumnDef& c) {
    const std::string index = "ix_" + table.name + "_" + c.name;
    db.exec("CREATE INDEX IF NOT EXISTS " + quoted(index) + " ON " + quoted(table.name) + " (" +
            quoted(c.name) + ")");
}

}  // namespace

const std::vector<TableDef>& schema_tables() {
    // Built on the first call and then shared; the language makes this initialization happen once
    // even with several threads.
    static const std::vector<TableDef> tables = build_tables();
    return tables;
}

void create_schema(SQLite::Database& db) {
    // DDL is transactional in SQLite: an exception before commit() rolls back the tables and
    // indexes made so far.
    SQLite::Transaction transaction(db);
    for (const auto& table : schema_tables()) {
        // Leaves an existing table exactly as it is, even when its columns differ from the
        // definition.
        db.exec(create_table_sql(table));
        // An older table may still lack an indexed column; ensure_columns indexes it when added.
        const auto present = existing_columns(db, table.name);
        for (const auto& c : table.columns) {
            if (c.indexed && present.count(c.name)) create_index(db, table, c);
        }
    }
    transaction.commit();
}

void ensure_columns(SQLite::Database& db) {
    SQLite::Transaction transaction(db);
    for (const auto& table : schema_tables()) {
        const auto present = existing_columns(db, table.name);
        if (present.empty()) continue;  // table missing: create_schema makes it whole
        for (const auto& c : table.columns) {
            if (present.count(c.name)) continue;
            // SQLite refuses to add a NOT NULL column without a default to a table that holds
            // rows, so only the type is given. The added column therefore accepts null for good
            // and carries no foreign key, unlike the same column in a new table; readers must
            // allow for null.
            db.exec("ALTER TABLE " + quoted(table.name) + " ADD COLUMN " + quoted(c.name) + " " +
                    c.type);
            // create_schema() had to pass over this index while the column was absent.
            if (c.indexed) create_index(db, table, c);
        }
    }
    // After the columns they cover exist.
    for (const char* sql : kCompositeIndexes) db.exec(sql);
    transaction.commit();
}

}  // namespace kovanta::db
