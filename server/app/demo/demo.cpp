/*
 * Fills an empty database with one demonstration tenant and its records. The data set is read and
 * checked in full first, then written under freshly made ids, and the whole load is one
 * transaction that is committed at the end or rolled back. Profiles and companies go in before the
 * records that refer to them, because the maps from local to new ids are built while they are
 * inserted.
 */
#include "app/demo/demo.hpp"

#include <spdlog/spdlog.h>

#include <map>

#include "app/db/records/credential.hpp"
#include "app/db/stamps.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

using IdMap = std::map<std::string, std::string>;

// An id the map does not hold gives an empty string, so the caller decides what a reference to
// nothing looks like.
std::string mapped(const IdMap& ids, const std::string& local) {
    const auto it = ids.find(local);
    return it == ids.end() ? std::string() : it->second;
}

db::Tenant demo_tenant(const DemoData& data) {
    db::Tenant t;
    t.id = new_id();
    t.name = data.business_name;
    t.address = "兵庫県神戸市中央区〇〇1-2-3";
    t.phone = "000-0000-0000";
    t.email = "demo@example.jp";
    t.setup_done = false;
    t.rules = data.rules;
    t.budget = data.budget;
    t.created_at = now_str();
    return t;
}

// Every record gets a new id and the tenant; local references become the new ids.
void store(SQLite::Database& db, DemoData& data) {
    // The tenant comes first because its new id goes into every record below.
    const auto tenant = demo_tenant(data);
    db::insert_tenant(db, tenant);

    data.user.id = new_id();
    data.user.tenant_id = tenant.id;
    data.user.role = "管理者";
    data.user.active = true;
    db::insert_user(db, data.user);

    IdMap profiles;
    for (auto& p : data.profiles) {
        // The map entry must be made while p.id still holds the file's local id; the next line
        // replaces it.
        profiles[p.id] = new_id();
        p.id = profiles[p.id];
        p.tenant_id = tenant.id;
        db::insert_profile(db, p);
    }
    IdMap companies;
    for (auto& c : data.companies) {
        companies[c.id] = new_id();
        c.id = companies[c.id];
        c.tenant_id = tenant.id;
        db::insert_company(db, c);
    }
    for (auto& call : data.calls) {
        call.id = new_id();
        call.tenant_id = tenant.id;
        call.company_id = mapped(companies, call.company_id);
        db::insert_call_log(db, call);
    }
    for (auto& m : data.messages) {
        m.id = new_id();
        m.tenant_id = tenant.id;
        m.company_id = mapped(companies, m.company_id);
        m.profile_id = mapped(profiles, m.profile_id);
        m.unsubscribe_token = new_uuid_hex();
        db::insert_message(db, m);
    }
    for (auto& a : data.activities) {
        a.id = new_id();
        a.tenant_id = tenant.id;
        // An activity may name no company. A missing or unknown reference becomes nullopt here,
        // not an empty string as for a message's profile.
        const auto company = mapped(companies, a.company_id.value_or(""));
        a.company_id = company.empty() ? std::nullopt : std::optional(company);
        db::insert_activity(db, a);
    }
    for (auto& j : data.jobs) {
        j.id = new_id();
        j.tenant_id = tenant.id;
        // A generation run in the data set is still a generation job.
        j.kind = j.source == "AI生成" ? "generate" : "collect";
        // The file carries no error text for jobs, so a failed one gets a fixed message and the
        // others an empty one.
        j.error = j.status == "失敗" ? "Serper のクレジットが不足しました" : "";
        db::insert_job(db, j);
    }
    for (auto& s : data.suppressions) {
        s.id = new_id();
        s.tenant_id = tenant.id;
        db::insert_suppression(db, s);
    }
    for (auto& u : data.usage) {
        u.id = new_id();
        u.tenant_id = tenant.id;
        db::insert_usage_record(db, u);
    }
    db::Credential nta;
    nta.id = new_id();
    nta.tenant_id = tenant.id;
    nta.key = "nta";
    nta.status = "発行待ち";
    db::insert_credential(db, nta);
}

}  // namespace

bool seed_demo(db::UnitOfWork& uow, const std::filesystem::path& file) {
    // Checked before the file is opened, so an absent or broken file does no harm once a tenant
    // exists.
    if (uow.db().execAndGet("SELECT count(*) FROM tenants").getInt() > 0) return false;
    try {
        auto data = read_demo_data(file);
        store(uow.db(), data);
        uow.commit();
        spdlog::info("デモデータを投入しました（{}）", data.business_name);
        return true;
    } catch (const DemoDataError&) {
        // This handler has to precede the general one, which would otherwise wrap the finished
        // message a second time.
        uow.rollback();
        throw;
    } catch (const std::exception& e) {
        uow.rollback();
        throw DemoDataError("デモデータ（" + leadgen::path_to_utf8(file) +
                            "）を投入できません: " + e.what());
    }
}

}  // namespace kovanta
