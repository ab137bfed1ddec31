/*
 * Checks that stored keys open only with the secret that sealed them and that a tenant's options
 * override the base configuration. Keys are written through the fixture in committed units of
 * work, then read back in a separate one. The option cases need no stored row, as the tenant
 * record is built in memory.
 */
#include "app/services/credentials/credential_store.hpp"

#include <gtest/gtest.h>

#include "app/testing/jobs_database.hpp"
#include "app/testing/secret_box.hpp"

namespace kovanta {
namespace {

class CredentialStore : public ::testing::Test {
  protected:
    CredentialStore()
        : database_(std::vector<std::string>{}), box_(testing::secret_box_for("s1")) {}

    // Takes the box as a parameter so that a test can seal a key under a different secret from the
    // one it reads with.
    void store(const std::string& key, const std::string& value, const SecretBox& box) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        database_.add_key(uow, key, box.encrypt(value));
        uow.commit();
    }
    // Carries the id of the database's own tenant, so that key lookups made for it run against the
    // same data.
    db::Tenant tenant(const nlohmann::json& options) {
        db::Tenant t;
        t.id = database_.tenant_id();
        t.options = options;
        return t;
    }

    testing::JobsDatabase database_;
    SecretBox box_;
};

// Covers the ways a lookup can end: a key that opens, one sealed under another secret, one never
// stored, and one asked for by a tenant that does not own it. Those that cannot be read must come
// back empty without disturbing the others.
TEST_F(CredentialStore, KeysOpenWithTheSecretThatSealedThem) {
    store("serper", "serper-key", box_);
    store("nta", "nta-id", testing::secret_box_for("lost secret"));
    store("smtp", R"({"host":"smtp.example.jp","from":"営業 <a@example.jp>"})", box_);
    // Opened only after the three stores have committed, so it reads finished rows.
    db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);

    const auto secrets = secrets_for(uow, box_, database_.tenant_id());
    EXPECT_EQ(secrets.serper_api_key, "serper-key");
    EXPECT_EQ(secrets.nta_app_id, "");  // sealed under a secret since lost
    EXPECT_EQ(secrets.gemini_api_key, "");
    EXPECT_EQ(get_smtp(uow, box_, database_.tenant_id())["from"], "営業 <a@example.jp>");
    EXPECT_EQ(get_secret(uow, box_, "another tenant", "serper"), "");
}

// Runs three sets of options over one base: none, all present but empty, and all filled.
TEST_F(CredentialStore, RuntimeConfigTakesTheTenantsOptions) {
    leadgen::AppConfig base;
    base.generation.model = "base-model";
    base.generation.fallback_models = {"fallback-a"};
    base.search.excluded_domains = {"base.example"};
    db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);

    // The second case holds the differing rules side by side: an empty model or excluded list
    // leaves the base value, while an empty fallback list clears "fallback-a".
    const struct {
        nlohmann::json options;
        std::string model;
        std::vector<std::string> fallbacks;
        std::vector<std::string> excluded;
    } cases[] = {
        {nlohmann::json::object(), "base-model", {"fallback-a"}, {"base.example"}},
        {{{"model", ""},
          {"fallbackModels", nlohmann::json::array()},
          {"excludedDomains", nlohmann::json::array()}},
         "base-model",
         {},
         {"base.example"}},
        {{{"model", "own"}, {"fallbackModels", {"b", "c"}}, {"excludedDomains", {"x.example"}}},
         "own",
         {"b", "c"},
         {"x.example"}},
    };
    // All cases share one `base`, so a change that leaked into it would show up in a later case.
    for (const auto& c : cases) {
        const auto config = runtime_config(uow, box_, base, tenant(c.options));
        EXPECT_EQ(config.generation.model, c.model) << c.options;
        EXPECT_EQ(config.generation.fallback_models, c.fallbacks) << c.options;
        EXPECT_EQ(config.search.excluded_domains, c.excluded) << c.options;
    }
}

}  // namespace
}  // namespace kovanta
