/*
 * Runs the contact rules against temporary databases, from the stored suppression entry to the
 * resulting flags. The fixture supplies one tenant and a sample company, whose fields the tests
 * change in memory. Entries are written in one unit of work and read in another, so the checks see
 * what was really stored.
 */
#include "app/policy/contact_warnings.hpp"

#include <gtest/gtest.h>

#include "app/access/account.hpp"
#include "app/db/records/suppression.hpp"
#include "app/db/stamps.hpp"
#include "app/testing/temp_database.hpp"

namespace kovanta {
namespace {

// SetUp fills tenant_id_ before a test body runs; suppress() and company() both depend on it.
class WarningsTest : public ::testing::Test {
  protected:
    // Commits before returning, so that a read unit opened afterwards finds the entry.
    void suppress(const std::string& kind, const std::string& value) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        db::insert_suppression(uow.db(),
                               {new_id(), tenant_id_, kind, value, "手動登録", now_str(), ""});
        uow.commit();
    }
    // The site gives sample.co.jp and the mail address sales.sample.co.jp. Keeping them different
    // shows which of the two a domain entry matched, and the capitals in the address exercise the
    // lower-casing. The company is never inserted, since the check needs only the object and the
    // stored list.
    db::Company company() const {
        db::Company c;
        c.id = new_id();
        c.tenant_id = tenant_id_;
        c.name = "株式会社サンプル";
        c.url = "https://www.sample.co.jp/";
        c.emails = {"Info@Sales.Sample.co.jp"};
        c.phones = {"03-1234-5678"};
        return c;
    }
    CompanyWarnings check(const db::Company& c) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);
        return company_warnings(uow, c);
    }

    void SetUp() override {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        tenant_id_ = ensure_account(uow).first.id;
    }

    testing::TempDatabase database_;
    std::string tenant_id_;
};

// One entry per case against the same company, with near misses beside the hits: part of the name,
// a parent domain and a telephone number without hyphens must all leave the flags down.
TEST_F(WarningsTest, SuppressionKindsMatchExactly) {
    const struct {
        const char* kind;
        const char* value;
        bool unsubscribed;
        bool call_ng;
    } cases[] = {
        {"企業", "株式会社サンプル", true, false},
        {"企業", "サンプル", false, false},
        {"ドメイン", "SAMPLE.co.jp", true, false},        // the site's domain, any case
        {"ドメイン", "sales.sample.co.jp", true, false},  // the mail address's domain
        {"ドメイン", "co.jp", false, false},              // no parent-domain match
        {"メールアドレス", "info@sales.sample.co.jp", true, false},
        {"電話番号", "03-1234-5678", false, true},
        {"電話番号", "0312345678", false, false},  // numbers are not normalised
    };
    for (const auto& c : cases) {
        // Each case on its own database so suppressions do not add up.
        testing::TempDatabase fresh;
        db::UnitOfWork setup(fresh.pool(), db::UnitOfWork::Mode::kWrite);
        const auto tenant = ensure_account(setup).first;
        db::insert_suppression(setup.db(),
                               {new_id(), tenant.id, c.kind, c.value, "手動登録", now_str(), ""});
        setup.commit();
        auto target = company();
        // company() carries the fixture's tenant, while the entry belongs to the tenant of the
        // fresh database. Without this line the list would be looked up for the wrong tenant.
        target.tenant_id = tenant.id;
        db::UnitOfWork uow(fresh.pool(), db::UnitOfWork::Mode::kRead);
        const auto w = company_warnings(uow, target);
        EXPECT_EQ(w.unsubscribed, c.unsubscribed) << c.kind << " " << c.value;
        EXPECT_EQ(w.call_ng, c.call_ng) << c.kind << " " << c.value;
        // The sample has no refusal text, so can_send depends on unsubscribed alone. The matching
        // telephone case thereby also proves that call_ng leaves sending allowed.
        EXPECT_EQ(w.can_send, !c.unsubscribed) << c.kind << " " << c.value;
    }
}

// No suppression is stored here, so the flags can come only from the company's own fields. Each
// one is reset before the next is set, which ties every result to a single cause.
TEST_F(WarningsTest, OwnFlagsAndRefusal) {
    auto c = company();
    c.call_ng = true;
    auto w = check(c);
    EXPECT_TRUE(w.call_ng);
    EXPECT_TRUE(w.can_send);  // a telephone warning never blocks mail

    c.call_ng = false;
    c.sales_refusal = "営業目的のお問い合わせはご遠慮ください";
    w = check(c);
    EXPECT_TRUE(w.sales_refusal);
    EXPECT_FALSE(w.can_send);

    c.sales_refusal.clear();
    c.unsubscribed = true;
    EXPECT_FALSE(check(c).can_send);
}

// The stored values are lower case and the queried ones mixed, so a hit needs both sides folded.
// The last address shares its domain with a suppressed address and still passes, because an
// address entry covers that one mailbox.
TEST_F(WarningsTest, SuppressedAddressByAddressOrDomain) {
    suppress("メールアドレス", "stop@example.jp");
    suppress("ドメイン", "blocked.jp");
    db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);
    EXPECT_TRUE(is_suppressed_address(uow, tenant_id_, "STOP@Example.JP"));
    EXPECT_TRUE(is_suppressed_address(uow, tenant_id_, "anyone@Blocked.jp"));
    EXPECT_FALSE(is_suppressed_address(uow, tenant_id_, "anyone@sub.blocked.jp"));
    EXPECT_FALSE(is_suppressed_address(uow, tenant_id_, "go@example.jp"));
}

}  // namespace
}  // namespace kovanta
