/*
 * Opens a tenant's sealed keys and lays them, with the tenant's options, over the base
 * configuration to give the settings a job runs with. Each lookup goes through get_secret, which
 * turns a missing row into empty text, so callers test for emptiness and not for an error. The
 * base itself is never changed, as runtime_config works on a copy.
 */
#include "app/services/credentials/credential_store.hpp"

namespace kovanta {

namespace {

// The option as a list of texts, or nothing when it is not a list.
std::optional<std::vector<std::string>> text_list_option(const nlohmann::json& options,
                                                         const char* key) {
    const auto it = options.find(key);
    if (it == options.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : *it) {
        // Items that are not text are dropped, so ["a", 3] gives only "a", and [3] gives an empty
        // list, not nothing.
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace

std::optional<db::Credential> get_credential(db::UnitOfWork& uow, const std::string& tenant_id,
                                             const std::string& key) {
    return db::find_credential(uow.db(), tenant_id, key);
}

std::string get_secret(db::UnitOfWork& uow, const SecretBox& box, const std::string& tenant_id,
                       const std::string& key) {
    const auto stored = get_credential(uow, tenant_id, key);
    return stored ? box.decrypt(stored->encrypted_value) : std::string();
}

nlohmann::json get_smtp(db::UnitOfWork& uow, const SecretBox& box, const std::string& tenant_id) {
    // Empty text, as get_secret gives for a missing account, does not parse and so ends as an
    // empty object.
    auto account = nlohmann::json::parse(get_secret(uow, box, tenant_id, "smtp"), nullptr, false);
    return account.is_object() ? account : nlohmann::json::object();
}

leadgen::Secrets secrets_for(db::UnitOfWork& uow, const SecretBox& box,
                             const std::string& tenant_id) {
    leadgen::Secrets secrets;
    secrets.nta_app_id = get_secret(uow, box, tenant_id, "nta");
    secrets.serper_api_key = get_secret(uow, box, tenant_id, "serper");
    secrets.gemini_api_key = get_secret(uow, box, tenant_id, "gemini");
    return secrets;
}

leadgen::AppConfig runtime_config(db::UnitOfWork& uow, const SecretBox& box,
                                  const leadgen::AppConfig& base, const db::Tenant& tenant) {
    leadgen::AppConfig config = base;
    // The choice yields a temporary copy, which this reference keeps alive to the end of the
    // function. Options that are not an object count as having none set.
    const auto& options = tenant.options.is_object() ? tenant.options : nlohmann::json::object();
    // Unlike the fallback models below, an empty list here keeps the base's excluded domains.
    if (auto excluded = text_list_option(options, "excludedDomains");
        excluded && !excluded->empty()) {
        config.search.excluded_domains = std::move(*excluded);
    }
    if (const auto model = options.find("model");
        model != options.end() && model->is_string() && !model->get<std::string>().empty()) {
        config.generation.model = model->get<std::string>();
    }
    // Present at all, even empty: an empty list removes every fallback model.
    if (auto fallbacks = text_list_option(options, "fallbackModels")) {
        config.generation.fallback_models = std::move(*fallbacks);
    }
    // Replaces the secrets as a whole, so no key held in `base` reaches the job, even where the
    // tenant has none stored.
    config.secrets = secrets_for(uow, box, tenant.id);
    return config;
}

}  // namespace kovanta
