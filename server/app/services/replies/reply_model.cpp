/*
 * Puts an unsure reply to the tenant's Gemini model and turns the JSON answer into a StopReading.
 * The caller first gets a configuration, which exists only when a key is stored, then asks with a
 * usage tracker and finally books what the tracker collected. The asking step touches no database,
 * so it can run with no transaction open. Every failure there ends in nullopt, which decides
 * nothing.
 */
#include "app/services/replies/reply_model.hpp"

#include <spdlog/spdlog.h>

#include "app/db/records/account.hpp"
#include "app/db/records/company.hpp"
#include "app/db/records/usage_record.hpp"
#include "app/db/stamps.hpp"
#include "app/services/credentials/credential_store.hpp"
#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::replies {

namespace {

// Bounds what one reply can cost, however long its text is.
constexpr size_t kPromptReplyMax = 2000;  // characters of the reply given to the model
constexpr size_t kReasonMax = 200;

const char* const kReplyJudgeSystem =
    "あなたは日本の中小企業の営業担当者です。こちらが送った営業メールへの返信を読み、相手が今後の"
    "メール送信をやめるよう求めているかを判断します。\n"
    "- 今後のメール・案内・営業連絡を断る、止める、不要とする依頼なら \"stop\"。\n"
    "- 質問、日程の相談、検討中、不在の自動通知、こちらのメール以外の物事（追加資料、返信、"
    "見積など）についての「不要」「結構」は \"continue\"。\n"
    "- どちらとも読めるときは \"unsure\"。\n"
    "reason には判断の理由を日本語で一行（60文字以内）で書いてください。";

nlohmann::ordered_json judge_schema() {
    // "unsure" first: an answer that only fills the schema in decides nothing.
    return {{"type", "OBJECT"},
            {"properties",
             {{"decision", {{"type", "STRING"}, {"enum", {"unsure", "stop", "continue"}}}},
              {"reason", {{"type", "STRING"}}}}},
            {"required", {"decision", "reason"}},
            {"propertyOrdering", {"decision", "reason"}}};
}

std::string reason_line(const std::string& text) {
    // With no newline, find gives npos and substr keeps the whole text; "A\nB" becomes "A". The
    // prompt asks for 60 characters, but the model may write more, so the line is cut as well.
    return leadgen::utf8_prefix(text.substr(0, text.find('\n')), kReasonMax);
}

}  // namespace

std::optional<leadgen::AppConfig> reply_model_config(db::UnitOfWork& uow, const SecretBox& box,
                                                     const std::string& tenant_id) {
    const auto tenant = db::find_tenant(uow.db(), tenant_id);
    if (!tenant) return std::nullopt;
    auto config = runtime_config(uow, box, leadgen::AppConfig{}, *tenant);
    // Without a key there is nothing to ask, and the reply stays as the word reading left it.
    if (config.secrets.gemini_api_key.empty()) return std::nullopt;
    return config;
}

std::optional<ModelReading> model_reading(const nlohmann::ordered_json& answer) {
    const auto decision = answer.find("decision");
    const auto reason = answer.find("reason");
    // Checked before get, which throws on a value of another type; an answer missing either field
    // is rejected whole.
    if (decision == answer.end() || !decision->is_string() || reason == answer.end() ||
        !reason->is_string()) {
        return std::nullopt;
    }
    const auto word = decision->get<std::string>();
    const auto line = reason_line(reason->get<std::string>());
    if (word == "stop") return ModelReading{StopReading::kStop, line};
    if (word == "continue") return ModelReading{StopReading::kNotAStop, line};
    if (word == "unsure") return ModelReading{StopReading::kUnsure, line};
    // A word outside the three is not mapped to a reading; ask_model logs it and the reply stays
    // unsure.
    return std::nullopt;
}

std::optional<ModelReading> ask_model(const leadgen::AppConfig& config, std::string_view own_text,
                                      leadgen::UsageTracker& tracker) {
    // Network, API and parsing errors are caught here so that a model outage does not stop the
    // inbox pass; the reply is then held for the user.
    try {
        leadgen::GeminiClient client(
            std::make_shared<leadgen::HttpSession>(leadgen::create_session(leadgen::kApiUserAgent)),
            config.secrets.gemini_api_key, config.generation.model,
            leadgen::gemini_options(config.generation, &tracker));
        const auto answer = client.generate_json(
            kReplyJudgeSystem, "返信の本文:\n" + leadgen::utf8_prefix(own_text, kPromptReplyMax),
            judge_schema(), 0.0, "返信の判定");
        auto reading = model_reading(answer.object);
        if (!reading) spdlog::warn("返信の判定: モデルの答えが形式に合いません");
        return reading;
    } catch (const std::exception& e) {
        spdlog::warn("返信の判定: モデルに問い合わせできませんでした: {}", e.what());
        return std::nullopt;
    }
}

void book_model_usage(db::UnitOfWork& uow, const std::string& tenant_id,
                      const std::string& company_id, const leadgen::UsageTracker& tracker) {
    const double rate = tracker.pricing().usd_jpy;
    double total = 0.0;
    for (const auto& r : tracker.records()) {
        // Yen are worked out at the tracker's own rate: 0.002 dollars at a rate of 150 are stored
        // as 0.3 yen.
        db::UsageRecord row{
            new_id(),  tenant_id, "",    company_id,   now_str(),
            r.service, r.units,   r.usd, r.usd * rate, leadgen::utf8_prefix(r.detail, 300)};
        db::insert_usage_record(uow.db(), row);
        total += row.jpy;
    }
    // The company's cost is raised once by the sum of the rows. A tracker without records, as when
    // the model was not asked, writes nothing at all.
    if (!company_id.empty() && total != 0.0) db::add_company_cost(uow.db(), company_id, total);
}

}  // namespace kovanta::replies
