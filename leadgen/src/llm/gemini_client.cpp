/*
 * Sends prompts to the Gemini REST API and returns the JSON object found in each reply together
 * with its token counts. generate_json builds one request body and hands it to generate_with for
 * the model at the front of models_; when check_status finds that model unable to serve, the model
 * is dropped and the next one is tried, while other errors go straight to the caller. A dropped
 * model stays dropped for later calls, so generate_json changes models_, model_ and last_failure_,
 * and it does so without locking. Usage goes to the optional tracker once a reply parses.
 * list_models is a separate GET that leaves this state alone.
 */
#include "leadgen/llm/gemini_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "gemini_reply.hpp"
#include "json_extract.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/net/service_urls.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

constexpr double kBackoffSeconds = 5.0;

// The model cannot serve now; never leaves the client, which moves on to the next model.
class ModelUnavailable : public LlmError {
  public:
    using LlmError::LlmError;
};

// The primary comes first and fallbacks equal to it are left out, so a failed primary is not asked
// again: primary A with fallbacks {A, B} gives {A, B}.
std::vector<std::string> model_list(const std::string& primary,
                                    const std::vector<std::string>& fallbacks) {
    std::vector<std::string> out{primary};
    for (const auto& model : fallbacks) {
        if (model != primary) out.push_back(model);
    }
    return out;
}

// Model names come from the user's settings; as one path segment they cannot reach other paths.
std::string path_segment(const std::string& text) {
    // The buffer belongs to curl and has to go back through curl_free, hence the custom deleter. A
    // name such as "a/b" comes out as "a%2Fb".
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size())), curl_free);
    if (!escaped) throw std::bad_alloc();
    // The return value is built as a std::string copy before the buffer is freed.
    return escaped.get();
}

std::string request_body(std::string_view system_prompt, std::string_view user_prompt,
                         const nlohmann::ordered_json& schema, double temperature,
                         const std::optional<long long>& thinking_budget) {
    using Json = nlohmann::ordered_json;
    // ordered_json keeps insertion order, so the schema's properties go out in the order the
    // caller gave them.
    Json generation = {{"temperature", temperature},
                       {"responseMimeType", "application/json"},
                       {"responseSchema", schema}};
    // Tests presence, not value: a budget of 0 is still sent, and only an unset one leaves the key
    // out.
    if (thinking_budget) generation["thinkingConfig"] = {{"thinkingBudget", *thinking_budget}};
    // Json::array states the lists outright instead of leaving nested braces to nlohmann's
    // object-or-array deduction.
    const Json body = {
        {"systemInstruction", {{"parts", Json::array({{{"text", system_prompt}}})}}},
        {"contents",
         Json::array({{{"role", "user"}, {"parts", Json::array({{{"text", user_prompt}}})}}})},
        {"generationConfig", std::move(generation)}};
    // Site text may carry broken UTF-8; it must not stop the request.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Steps 1-6 of judging an answer: everything decided by the status alone.
void check_status(const std::optional<HttpResponse>& response) {
    // A missing response counts against the model, so the next one gets its turn.
    if (!response) throw ModelUnavailable("応答なし（タイムアウト/接続エラー）");
    const int status = response->status;
    if (status < 400) return;
    const std::string code = std::to_string(status);
    // The service answers a key it does not know with 400 and the reason API_KEY_INVALID: as
    // final as a 401, and every later call would pay the same refusal.
    const bool rejected_key =
        status == 400 && response->text().find("API_KEY_INVALID") != std::string::npos;
    // Has to stand before the final throw, or a 400 for a bad key would end as an ordinary
    // LlmError.
    if (status == 401 || status == 403 || rejected_key) {
        throw LlmFatalError("Gemini 認証エラー HTTP " + code + ": " +
                            utf8_prefix(response->text(), 200));
    }
    const std::string error = gemini_error_text(*response);
    if (status == 404) throw ModelUnavailable("HTTP 404: " + error);
    // Other server errors such as 502 or 504 fall through to the LlmError below and do not switch
    // models.
    if (status == 500 || status == 503) {
        throw ModelUnavailable("HTTP " + code + "（過負荷）: " + error);
    }
    // Fatal rather than ModelUnavailable, so no fallback is tried.
    if (status == 429) {
        throw LlmFatalError("Gemini の利用上限（レート/クォータ）に達しました: " + error);
    }
    // Ends this call only: the model list is untouched, and the next call starts with the same
    // model.
    throw LlmError("Gemini HTTP " + code + ": " + error);
}

}  // namespace

// Clamps the 64-bit retry count before narrowing it to int: -3 becomes 0 and 5000 becomes 100. The
// tracker is passed on as a raw pointer, so it must outlive the client that uses it.
GeminiOptions gemini_options(const GenerationConfig& config, UsageTracker* tracker) {
    return {.fallback_models = config.fallback_models,
            .timeout_seconds = config.timeout_seconds,
            .max_retries = static_cast<int>(std::clamp(config.max_retries, 0LL, 100LL)),
            .thinking_budget = config.thinking_budget,
            .tracker = tracker};
}

// Members are initialised in the order the class declares them, whatever this list says. models_
// needs model_ already set and options not yet moved from, so it must be declared between model_
// and options_.
GeminiClient::GeminiClient(std::shared_ptr<HttpSession> session, std::string api_key,
                           std::string model, GeminiOptions options)
    : session_(std::move(session)),
      api_key_(std::move(api_key)),
      model_(std::move(model)),
      models_(model_list(model_, options.fallback_models)),
      options_(std::move(options)) {
    if (api_key_.empty()) {
        throw LlmFatalError("GEMINI_API_KEY が設定されていません（.env を確認してください）");
    }
    if (!session_) throw std::invalid_argument("GeminiClient: no HTTP session");
    // Written as a negation so that NaN is refused too.
    if (!(options_.timeout_seconds > 0)) {
        throw std::invalid_argument("GeminiClient: timeout must be positive");
    }
    if (options_.max_retries < 0) throw std::invalid_argument("GeminiClient: max_retries < 0");
}

LlmAnswer GeminiClient::generate_json(std::string_view system_prompt, std::string_view user_prompt,
                                      const nlohmann::ordered_json& schema, double temperature,
                                      std::string_view label) {
    // Nothing in the body depends on the model, so one string serves every fallback.
    const std::string body =
        request_body(system_prompt, user_prompt, schema, temperature, options_.thinking_budget);
    while (!models_.empty()) {
        try {
            return generate_with(models_.front(), body, label);
        } catch (const ModelUnavailable& e) {
            last_failure_ = e.what();
            // Copied because the erase below destroys the front element, and the warning still
            // needs its name.
            const std::string failed = models_.front();
            models_.erase(models_.begin());
            // Leaves before model_ is reassigned, so model_ keeps the last model tried and no
            // switch is logged.
            if (models_.empty()) break;
            model_ = models_.front();
            get_logger("llm")->warn("Gemini モデル {} が利用できません（{}）→ {} に切り替えます",
                                    failed, last_failure_, model_);
        }
    }
    // Later calls find models_ empty and come straight here without a request, repeating the last
    // stored failure.
    throw LlmFatalError("利用可能な Gemini モデルがありません: " + last_failure_);
}

LlmAnswer GeminiClient::generate_with(const std::string& model, const std::string& body,
                                      std::string_view label) {
    const RetrySettings retry{.max_retries = options_.max_retries,
                              .backoff_seconds = kBackoffSeconds,
                              .timeout = options_.timeout_seconds,
                              .label = "Gemini(" + model + ")"};
    const RequestOptions request{
        .data = body,
        .headers = {{"x-goog-api-key", api_key_}, {"Content-Type", "application/json"}}};
    const auto response = request_with_retry(
        *session_, "POST",
        gemini_base_url() + "/v1beta/models/" + path_segment(model) + ":generateContent", retry,
        request);
    // Must run before response is dereferenced, since it throws when there is none.
    check_status(response);

    // With exceptions off, broken JSON gives a discarded value, which becomes an LlmError rather
    // than a library exception.
    const auto reply = nlohmann::json::parse(response->content, nullptr, false);
    if (reply.is_discarded()) throw LlmError("Gemini の応答が JSON ではありません");
    // Booked before the answer is examined: a refused answer is still charged.
    const LlmUsage usage = book_usage(reply, model, label);
    const GeminiText text = gemini_text(reply);
    // A cut-off answer only earns a warning; extract_json_object decides whether an object can
    // still be read from it.
    if (text.finish_reason == "MAX_TOKENS") {
        get_logger("llm")->warn("Gemini の出力が上限で途中終了しました（{}）", label);
    }
    return {.object = extract_json_object(text.text), .usage = usage};
}

// Returns the counts with or without a tracker; a count of 0 leaves no record. Cost is the count
// times the price with no scaling here, so gemini_prices has to give prices per token.
LlmUsage GeminiClient::book_usage(const nlohmann::json& reply, const std::string& model,
                                  std::string_view label) {
    const LlmUsage usage = gemini_usage(reply);
    if (!options_.tracker) return usage;
    const auto [input_price, output_price] = options_.tracker->pricing().gemini_prices(model);
    const std::string detail = std::string(label) + " [" + model + "]";
    if (usage.input_tokens > 0) {
        const double tokens = static_cast<double>(usage.input_tokens);
        options_.tracker->record("gemini_input", tokens, detail, tokens * input_price);
    }
    if (usage.output_tokens > 0) {
        const double tokens = static_cast<double>(usage.output_tokens);
        options_.tracker->record("gemini_output", tokens, detail, tokens * output_price);
    }
    return usage;
}

std::vector<std::string> GeminiClient::list_models() {
    // Uses its own short limits, not those in options_.
    const RetrySettings retry{
        .max_retries = 1, .backoff_seconds = 2.0, .timeout = 20.0, .label = "Geminiモデル一覧"};
    const RequestOptions request{.params = {{"pageSize", "200"}},
                                 .headers = {{"x-goog-api-key", api_key_}}};
    const auto response =
        request_with_retry(*session_, "GET", gemini_base_url() + "/v1beta/models", retry, request);
    // Comes first because the failure lambda below dereferences response.
    if (!response) throw LlmFatalError("モデル一覧の取得に失敗: 通信エラー");
    const auto failure = [&response] {
        return LlmFatalError("モデル一覧の取得に失敗: " + std::to_string(response->status) + " " +
                             utf8_prefix(response->text(), 200));
    };
    if (response->status >= 400) throw failure();
    const auto reply = nlohmann::json::parse(response->content, nullptr, false);
    // A discarded parse result is not an object either, so this also covers a 200 whose body is
    // not JSON.
    if (!reply.is_object()) throw failure();

    std::vector<std::string> names;
    const auto models = reply.find("models");
    if (models == reply.end() || !models->is_array()) return names;
    for (const auto& entry : *models) {
        if (!entry.is_object()) continue;
        const auto methods = entry.find("supportedGenerationMethods");
        const auto name = entry.find("name");
        // The end() tests precede each dereference, so an entry lacking either key is skipped.
        if (methods == entry.end() || !methods->is_array() || name == entry.end() ||
            !name->is_string()) {
            continue;
        }
        if (std::find(methods->begin(), methods->end(), "generateContent") == methods->end()) {
            continue;
        }
        std::string text = name->get<std::string>();
        // generate_with adds "models/" to the path itself, so "models/m1" is returned as "m1"; a
        // name without the prefix stays as it is.
        if (text.starts_with("models/")) text.erase(0, 7);
        names.push_back(std::move(text));
    }
    return names;
}

}  // namespace leadgen
