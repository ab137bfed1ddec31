#pragma once
// Test support for the mail code: a database with the account, no keys and one company, "宛先",
// that every e-mail of the test goes to.
#include <string>
#include <vector>

#include "app/db/records/company.hpp"
#include "app/db/records/message.hpp"
#include "app/testing/jobs_database.hpp"

namespace kovanta::testing {

class MailDatabase : public JobsDatabase {
  public:
    // `company_created_at` is the company's stored stamp, e.g. "2026-12-01T00:00".
    explicit MailDatabase(const std::string& company_created_at = "2026-12-01T00:00")
        : JobsDatabase(std::vector<std::string>{}) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        db::Company c;
        c.id = company_id_ = new_id();
        c.tenant_id = tenant_id();
        c.lead_key = "k";
        c.name = "宛先";
        c.created_at = company_created_at;
        db::insert_company(uow.db(), c);
        uow.commit();
    }

    const std::string& company_id() const { return company_id_; }

    // Stores an e-mail to the company in `uow` (the caller commits) and returns its id.
    std::string add_mail(db::UnitOfWork& uow, const std::string& to, const std::string& status,
                         const std::string& sent_at) {
        db::Message m;
        m.id = new_id();
        m.tenant_id = tenant_id();
        m.company_id = company_id_;
        m.channel = "email";
        m.to = to;
        m.status = status;
        m.sent_at = sent_at;
        m.unsubscribe_token = new_uuid_hex();
        db::insert_message(uow.db(), m);
        return m.id;
    }

  private:
    std::string company_id_;
};

}  // namespace kovanta::testing
