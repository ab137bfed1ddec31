#pragma once
// The database schema as data: tables, columns, indexes, unique constraints and foreign keys.
// create_schema() and ensure_columns() derive their SQL from these definitions only.
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace kovanta::db {

struct ColumnDef {
    std::string name;
    std::string type;  // SQL type exactly as declared, e.g. "VARCHAR(32)"
    bool nullable = false;
    bool indexed = false;    // gets ix_<table>_<column>
    std::string references;  // "table.column" for a foreign key, empty otherwise
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<std::vector<std::string>> unique;  // unnamed table constraints
};

// Every table, parents before the tables that refer to them.
const std::vector<TableDef>& schema_tables();

// Creates every missing table and index. Safe to run on an existing database.
void create_schema(SQLite::Database& db);

// Adds, in one transaction, every defined column that an existing table lacks, declared with its
// type only (rows that existed before hold null there). Throws on failure; nothing is kept then.
void ensure_columns(SQLite::Database& db);

}  // namespace kovanta::db
