#pragma once
// Duplicate detection for one collection job: an index of the tenant's companies by lead key,
// first telephone number and site, built once so no lead needs its own database search.
// Used by the worker thread only; the unit of work is the job's.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/db/records/company.hpp"
#include "app/db/unit_of_work.hpp"
#include "leadgen/lead/lead.hpp"

namespace kovanta {

inline constexpr const char* kSamePhone = "電話番号が一致";
inline constexpr const char* kSameSite = "公式サイトのドメインが一致";

struct Duplicate {
    db::Company company;
    std::string reason;  // kSamePhone or kSameSite
};

class DedupIndex {
  public:
    // Registers every company of the tenant, then every merged lead key of the tenant.
    DedupIndex(db::UnitOfWork& uow, std::string tenant_id);

    // Registers the company's lead key, normalised first number and site key where not yet taken.
    void add(const db::Company& company);
    // Points `lead_key` at the company, replacing an earlier entry.
    void point_key(const std::string& lead_key, const std::string& company_id);

    bool known_key(const leadgen::Lead& lead) const;
    // A company with the same first number, else with the same site; loaded fresh from the
    // database.
    std::optional<Duplicate> find(const leadgen::Lead& lead) const;

  private:
    std::optional<db::Company> load(const std::map<std::string, std::string>& map,
                                    const std::string& key) const;

    db::UnitOfWork& uow_;
    std::string tenant_id_;
    std::map<std::string, std::string> keys_;    // lead key → company id
    std::map<std::string, std::string> phones_;  // normalised first number → company id
    std::map<std::string, std::string> sites_;   // site key → company id
};

// Fills the company's empty fields and adds new list entries from the lead, remembers the lead's
// key as an alias, updates the index and logs the merge. Returns the labels of what was added.
// Does not commit.
std::vector<std::string> merge_lead(db::UnitOfWork& uow, DedupIndex& index,
                                    const Duplicate& duplicate, const leadgen::Lead& lead,
                                    const std::string& source_label);

}  // namespace kovanta
