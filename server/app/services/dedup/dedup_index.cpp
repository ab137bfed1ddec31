/*
 * Decides whether a collected lead is a company the tenant already has, and folds the lead into
 * that company. The constructor fills three maps from the database, each from a comparable key to
 * a company id; find tries the phone map, then the site map, and reads the matching row.
 * merge_lead writes the row, the alias and the log entry, then puts the new keys into the same
 * maps. The maps live in memory only, so a company inserted during the job has to be passed to add
 * before later leads can match it.
 */
#include "app/services/dedup/dedup_index.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/access/activity_log.hpp"
#include "app/db/records/email_source.hpp"
#include "app/db/records/lead_alias.hpp"
#include "app/db/stamps.hpp"
#include "app/policy/domains.hpp"
#include "app/services/dedup/dedup_keys.hpp"
#include "leadgen/text/joined.hpp"

namespace kovanta {

namespace {

// emplace leaves an existing entry alone, so the first company registered for a key keeps it.
// Empty keys are skipped; otherwise companies without a number or site would all share one entry.
void register_once(std::map<std::string, std::string>& map, const std::string& key,
                   const std::string& company_id) {
    if (!key.empty()) map.emplace(key, company_id);
}

// Appends the lead's values that match none of the existing ones; true when any was appended.
bool append_new(std::vector<std::string>& existing, const std::vector<std::string>& incoming,
                bool phone_like) {
    // A number too short to normalise is compared as written, so "110" equals only "110" and not
    // every other short number.
    const auto comparable = [phone_like](const std::string& value) {
        if (!phone_like) return lower(value);
        auto normalized = normalize_phone(value);
        return normalized.empty() ? value : normalized;
    };
    bool appended = false;
    for (const auto& value : incoming) {
        const auto key = comparable(value);
        bool seen = false;
        // Values appended in this loop are compared too, so a value repeated within the lead is
        // added once.
        for (const auto& have : existing) seen = seen || comparable(have) == key;
        if (seen) continue;
        existing.push_back(value);
        appended = true;
    }
    return appended;
}

// The change date wins over the update date: "本店移転" with only the update date 2026-11-01 gives
// "本店移転（2026-11-01）".
std::string trigger_of(const leadgen::Lead& lead) {
    const auto& date = lead.change_date.empty() ? lead.update_date : lead.change_date;
    return date.empty() ? lead.event_label : lead.event_label + "（" + date + "）";
}

}  // namespace

DedupIndex::DedupIndex(db::UnitOfWork& uow, std::string tenant_id)
    : uow_(uow), tenant_id_(std::move(tenant_id)) {
    // The order matters because the first registration wins: of two companies with the same
    // number, the one with the lower rowid is found.
    SQLite::Statement q(uow_.db(),
                        "SELECT id, lead_key, phones, url FROM companies WHERE tenant_id = ? "
                        "ORDER BY rowid");
    q.bind(1, tenant_id_);
    while (q.executeStep()) {
        db::Company c;
        c.id = q.getColumn(0).getString();
        c.lead_key = q.getColumn(1).getString();
        // With exceptions off, malformed JSON yields a discarded value that is not an array, and
        // the company just gets no phone key.
        const auto phones = nlohmann::json::parse(q.getColumn(2).getString(), nullptr, false);
        if (phones.is_array() && !phones.empty() && phones[0].is_string()) {
            c.phones = {phones[0].get<std::string>()};
        }
        c.url = q.getColumn(3).getString();
        add(c);
    }
    // Aliases come after the companies, so a company's own lead key is not displaced by an alias.
    for (const auto& alias : db::list_lead_aliases(uow_.db(), tenant_id_)) {
        register_once(keys_, alias.lead_key, alias.company_id);
    }
}

void DedupIndex::add(const db::Company& company) {
    register_once(keys_, company.lead_key, company.id);
    if (!company.phones.empty())
        register_once(phones_, normalize_phone(company.phones[0]), company.id);
    register_once(sites_, site_key(company.url), company.id);
}

void DedupIndex::point_key(const std::string& lead_key, const std::string& company_id) {
    keys_[lead_key] = company_id;
}

bool DedupIndex::known_key(const leadgen::Lead& lead) const {
    return keys_.count(lead.lead_key()) > 0;
}

std::optional<db::Company> DedupIndex::load(const std::map<std::string, std::string>& map,
                                            const std::string& key) const {
    if (key.empty()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    // The map holds ids only; reading the row now brings in what earlier merges of the same job
    // wrote.
    return db::find_company(uow_.db(), tenant_id_, it->second);
}

std::optional<Duplicate> DedupIndex::find(const leadgen::Lead& lead) const {
    if (!lead.phone_numbers.empty()) {
        // A first number that is too short normalises to an empty key, for which load finds
        // nothing, and the search goes on to the site.
        if (auto c = load(phones_, normalize_phone(lead.phone_numbers.front()))) {
            return Duplicate{std::move(*c), kSamePhone};
        }
    }
    if (auto c = load(sites_, site_key(lead.official_url)))
        return Duplicate{std::move(*c), kSameSite};
    return std::nullopt;
}

std::vector<std::string> merge_lead(db::UnitOfWork& uow, DedupIndex& index,
                                    const Duplicate& duplicate, const leadgen::Lead& lead,
                                    const std::string& source_label) {
    db::Company c = duplicate.company;
    std::vector<std::string> labels;
    // Writes only into an empty field, so a value the company already has is not overwritten, and
    // notes a label only for a real change.
    const auto fill = [&](std::string& field, const std::string& value, const char* label) {
        if (value.empty() || !field.empty()) return;
        field = value;
        labels.push_back(label);
    };
    fill(c.industry, lead.category.empty() ? lead.kind_label : lead.category, "業種");
    fill(c.address, lead.address(), "住所");
    fill(c.url, lead.official_url, "公式サイト");
    // Without this guard a lead that has a date but no event would set the trigger to a bare
    // "（date）".
    if (!lead.event_label.empty()) fill(c.trigger, trigger_of(lead), "きっかけ");

    if (append_new(c.phones, lead.phone_numbers, true)) labels.push_back("電話番号");
    if (append_new(c.faxes, lead.fax_numbers, true)) labels.push_back("FAX");
    if (append_new(c.emails, lead.emails, false)) labels.push_back("メールアドレス");
    if (append_new(c.forms, lead.contact_form_urls, false)) labels.push_back("問い合わせフォーム");
    fill(c.sales_refusal, lead.sales_refusal, "営業お断り表記");

    db::update_company(uow.db(), c);
    // The surviving company keeps its own sources and gains those of the merged lead.
    db::record_email_sources(uow.db(), c.tenant_id, c.id, lead.emails, lead.email_pages, now_str());
    db::insert_lead_alias(
        uow.db(), {new_id(), c.tenant_id, lead.lead_key(), c.id, duplicate.reason, now_str()});
    index.point_key(lead.lead_key(), c.id);
    // Registers a first number or site the company has just gained; keys already taken stay as
    // they are.
    index.add(c);

    std::string detail = source_label + "で取得した「" + lead.name + "」を同じ企業として統合（" +
                         duplicate.reason + "）";
    if (!labels.empty()) detail += "。追加した情報: " + leadgen::joined(labels, "・");
    log_activity(uow, c.tenant_id, c.id, "収集", detail, kSystemUser);
    return labels;
}

}  // namespace kovanta
