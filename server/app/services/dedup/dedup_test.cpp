/*
 * Checks the comparison keys against tables of inputs, and the index and the merge against a
 * temporary database. The fixture provides a tenant, stores companies in committed units of work
 * and builds leads in memory. Each database test stores its companies first, then opens its own
 * write unit of work and creates the index, since the index reads the companies only when it is
 * constructed.
 */
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "app/access/account.hpp"
#include "app/db/stamps.hpp"
#include "app/services/dedup/dedup_index.hpp"
#include "app/services/dedup/dedup_keys.hpp"
#include "app/testing/temp_database.hpp"

namespace kovanta {
namespace {

TEST(DedupKeys, NormalizePhone) {
    // Ten digits is the limit: "0120-123-456" just reaches it, while "078-1234" has seven and
    // gives an empty key.
    const struct {
        const char* phone;
        const char* digits;
    } cases[] = {
        {"+81 78-123-4567", "0781234567"},
        {"81-78-123-4567", "0781234567"},
        {"078-123-4567", "0781234567"},
        {"+81-90-1234-5678", "09012345678"},
        {"0120-123-456", "0120123456"},
        {"110", ""},
        {"078-1234", ""},
        {"8112345678", "8112345678"},  // 10 digits: no country code
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_phone(c.phone), c.digits) << c.phone;
}

TEST(DedupKeys, SiteKey) {
    // A company's own subdomain stays a key of its own, a host on a shared domain gives none, and
    // neither does an address without a scheme.
    const struct {
        const char* url;
        const char* key;
    } cases[] = {
        {"https://www.Example.co.jp/about", "example.co.jp"},
        {"http://example.co.jp", "example.co.jp"},
        {"https://shop.example.co.jp/", "shop.example.co.jp"},
        {"https://sample.hatenablog.com/entry/1", ""},
        {"https://ameblo.jp/sample/", ""},
        {"https://www.instagram.com/sample", ""},
        {"https://notgoogle.com/", "notgoogle.com"},
        {"example.co.jp", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(site_key(c.url), c.key) << c.url;
    // std::array takes its size from the type, so this pins the declared number and not the
    // entries written in the list.
    EXPECT_EQ(kSharedDomains.size(), 43u);
}

class DedupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        tenant_id_ = ensure_account(uow).first.id;
    }

    // Commits in a unit of work of its own, which ends on return, so the row is in place for the
    // one the test opens next. The key also goes into the name: "a" gives "株式会社a".
    db::Company store(const std::string& key, std::vector<std::string> phones,
                      const std::string& url) {
        db::Company c;
        c.id = new_id();
        c.tenant_id = tenant_id_;
        c.lead_key = key;
        c.name = "株式会社" + key;
        c.phones = std::move(phones);
        c.url = url;
        c.created_at = now_str();
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        db::insert_company(uow.db(), c);
        uow.commit();
        return c;
    }

    // The place id follows the name ("x1" gives "p-x1"), so leads with different names differ in
    // it too.
    static leadgen::Lead lead(const std::string& name, std::vector<std::string> phones,
                              const std::string& url) {
        leadgen::Lead l;
        l.source = leadgen::kSourcePlaces;
        l.name = name;
        l.place_id = "p-" + name;
        l.phone_numbers = std::move(phones);
        l.official_url = url;
        return l;
    }

    testing::TempDatabase database_;
    std::string tenant_id_;
};

TEST_F(DedupTest, FindsByFirstNumberThenBySite) {
    // Company a has a second number that the index leaves out; b has no number and can be found by
    // its site alone.
    const auto a = store("a", {"078-123-4567", "06-1111-2222"}, "https://www.alpha.co.jp/");
    const auto b = store("b", {}, "https://beta.co.jp/");
    db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
    DedupIndex index(uow, tenant_id_);

    // The number of x3 matches nobody, so its site decides. The host of x4 is a different key from
    // alpha.co.jp, and x6 has a number too short to compare and no site.
    const struct {
        leadgen::Lead lead;
        const char* company;  // empty: no duplicate
        const char* reason;
    } cases[] = {
        {lead("x1", {"+81 78-123-4567"}, ""), "a", kSamePhone},
        {lead("x2", {"06-1111-2222"}, ""), "", ""},  // only first numbers count
        {lead("x3", {"06-9999-0000"}, "http://alpha.co.jp/contact"), "a", kSameSite},
        {lead("x4", {}, "https://shop.alpha.co.jp/"), "", ""},
        {lead("x5", {}, "https://www.beta.co.jp"), "b", kSameSite},
        {lead("x6", {"078-1234"}, ""), "", ""},
    };
    for (const auto& c : cases) {
        // find is const and only reads, so the cases do not affect each other.
        const auto found = index.find(c.lead);
        if (std::string(c.company).empty()) {
            EXPECT_FALSE(found) << c.lead.name;
            continue;
        }
        // ASSERT leaves the test here, before the empty optional would be dereferenced below.
        ASSERT_TRUE(found) << c.lead.name;
        EXPECT_EQ(found->company.id, std::string(c.company) == "a" ? a.id : b.id) << c.lead.name;
        EXPECT_EQ(found->reason, c.reason) << c.lead.name;
    }
}

TEST_F(DedupTest, MergeFillsOnlyWhatIsMissingAndRemembersTheKey) {
    auto a = store("a", {"0781234567"}, "");
    db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
    // Runs before find reads the row through the same unit of work, so the merge sees both values.
    // The capitals in the address test the comparison without case, and the status shows that a
    // merge leaves it alone.
    SQLite::Statement update(
        uow.db(),
        "UPDATE companies SET emails = '[\"Info@Alpha.jp\"]', status = '商談中' WHERE id = ?");
    update.bind(1, a.id);
    update.exec();
    DedupIndex index(uow, tenant_id_);

    auto l = lead("アルファ商事", {"078-123-4567", "078-999-0000"}, "https://alpha.co.jp/");
    l.category = "卸売業";
    l.emails = {"info@alpha.jp", "sales@alpha.jp"};
    l.fax_numbers = {"078-123-4568"};
    l.event_label = "本店移転";
    l.update_date = "2026-11-01";
    const auto duplicate = index.find(l);
    ASSERT_TRUE(duplicate);
    const auto labels = merge_lead(uow, index, *duplicate, l, "マップ検索");
    uow.commit();

    // The labels come in the order in which merge_lead tries the fields; 住所 is absent because the
    // lead has no address.
    EXPECT_EQ(labels, (std::vector<std::string>{"業種", "公式サイト", "きっかけ", "電話番号", "FAX",
                                                "メールアドレス"}));
    const auto merged = *db::find_company(uow.db(), tenant_id_, a.id);
    // Existing entries keep their place and spelling, and new ones are appended as the lead wrote
    // them.
    EXPECT_EQ(merged.phones, (std::vector<std::string>{"0781234567", "078-999-0000"}));
    EXPECT_EQ(merged.emails, (std::vector<std::string>{"Info@Alpha.jp", "sales@alpha.jp"}));
    EXPECT_EQ(merged.trigger, "本店移転（2026-11-01）");
    EXPECT_EQ(merged.status, "商談中");
    EXPECT_EQ(merged.name, "株式会社a");
    EXPECT_EQ(
        uow.db().execAndGet("SELECT detail FROM activities").getString(),
        "マップ検索で取得した「アルファ商事」を同じ企業として統合（電話番号が一致）。追加した情報: "
        "業種・公式サイト・きっかけ・電話番号・FAX・メールアドレス");

    // The same key later in the job, and in the next job, is known at once.
    EXPECT_TRUE(index.known_key(l));
    // This index is built from the tables, and the company's own key is still "a", so the lead's
    // key can only come from the stored alias.
    EXPECT_TRUE(DedupIndex(uow, tenant_id_).known_key(l));
    // The site gained by the merge is searchable within the same job.
    const auto by_site = index.find(lead("other", {}, "https://www.alpha.co.jp/x"));
    ASSERT_TRUE(by_site);
    EXPECT_EQ(by_site->company.id, a.id);
}

TEST_F(DedupTest, MergeIntoACompleteCompanyAddsOnlyTheAlias) {
    auto a = store("a", {"0781234567"}, "https://alpha.co.jp/");
    db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
    // Both fields are filled so that the lead's differing industry and prefecture find nothing
    // empty to write to.
    SQLite::Statement update(
        uow.db(),
        "UPDATE companies SET industry = '製造業', address = '兵庫県神戸市' WHERE id = ?");
    update.bind(1, a.id);
    update.exec();
    DedupIndex index(uow, tenant_id_);
    auto l = lead("アルファ", {"078-123-4567"}, "https://alpha.co.jp/");
    l.category = "卸売業";
    l.prefecture = "大阪府";
    // The lead matches by number and by site; the number is tried first, which is why the log
    // names it as the reason.
    const auto labels = merge_lead(uow, index, *index.find(l), l, "マップ検索");
    EXPECT_TRUE(labels.empty());
    // The alias is written even when nothing was added, so the next index knows this lead's key.
    EXPECT_EQ(uow.db().execAndGet("SELECT count(*) FROM lead_aliases").getInt(), 1);
    EXPECT_EQ(uow.db().execAndGet("SELECT detail FROM activities").getString(),
              "マップ検索で取得した「アルファ」を同じ企業として統合（電話番号が一致）");
}

}  // namespace
}  // namespace kovanta
