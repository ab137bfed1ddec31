#include "app/db/records/service_profile.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

std::vector<ServiceProfile> list_profiles(SQLite::Database& db, const std::string& tenant_id) {
    SQLite::Statement q(
        db,
        "SELECT id, tenant_id, name, service_name, target, strengths, cta, tone, "
        "signature, active FROM service_profiles WHERE tenant_id = ? ORDER BY rowid");
    q.bind(1, tenant_id);
    std::vector<ServiceProfile> rows;
    while (q.executeStep()) {
        ServiceProfile p;
        p.id = text_or(q.getColumn(0));
        p.tenant_id = text_or(q.getColumn(1));
        p.name = text_or(q.getColumn(2));
        p.service_name = text_or(q.getColumn(3));
        p.target = text_or(q.getColumn(4));
        p.strengths = text_list(q.getColumn(5));
        p.cta = text_or(q.getColumn(6));
        p.tone = text_or(q.getColumn(7));
        p.signature = text_or(q.getColumn(8));
        p.active = bool_or(q.getColumn(9), true);
        rows.push_back(std::move(p));
    }
    return rows;
}

void insert_profile(SQLite::Database& db, const ServiceProfile& p) {
    SQLite::Statement q(
        db,
        "INSERT INTO service_profiles (id, tenant_id, name, service_name, target, "
        "strengths, cta, tone, signature, active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, p.id);
    q.bind(2, p.tenant_id);
    q.bind(3, p.name);
    q.bind(4, p.service_name);
    q.bind(5, p.target);
    q.bind(6, json_text(p.strengths));
    q.bind(7, p.cta);
    q.bind(8, p.tone);
    q.bind(9, p.signature);
    q.bind(10, p.active ? 1 : 0);
    q.exec();
}

}  // namespace kovanta::db
