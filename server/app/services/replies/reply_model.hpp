#pragma once
// The language model's reading of a reply that the word reading left unsure: a strict JSON answer
// {"decision": "stop" | "continue" | "unsure", "reason": one line}. It is asked only about unsure
// replies, so it can move one to a decision but never overrule an explicit request to stop.
//
// The tenant's Gemini key and model come from the stored keys and options; without a key there is
// no model. The tokens are booked as any model call: usage rows on the tenant and the company
// (no job). Asking never throws: a refused key, a network failure or an answer outside the
// contract leaves the reply unsure, with a WARNING line. No transaction may be open while asking.
#include <optional>
#include <string>
#include <string_view>

#include "app/crypto/secrets.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/services/replies/stop_request.hpp"
#include "leadgen/config/app_config.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace kovanta::replies {

struct ModelReading {
    StopReading reading;  // kStop, kNotAStop ("continue") or kUnsure
    std::string reason;
};

// The tenant's model settings and key over the built-in defaults; nullopt without a Gemini key.
std::optional<leadgen::AppConfig> reply_model_config(db::UnitOfWork& uow, const SecretBox& box,
                                                     const std::string& tenant_id);

std::optional<ModelReading> ask_model(const leadgen::AppConfig& config, std::string_view own_text,
                                      leadgen::UsageTracker& tracker);

// The model's answer object read strictly; nullopt for anything else.
std::optional<ModelReading> model_reading(const nlohmann::ordered_json& answer);

// Writes what `tracker` booked as usage rows of the tenant and the company (empty: none).
void book_model_usage(db::UnitOfWork& uow, const std::string& tenant_id,
                      const std::string& company_id, const leadgen::UsageTracker& tracker);

}  // namespace kovanta::replies
