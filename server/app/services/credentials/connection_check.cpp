/*
 * Tries a key or account against its outside service and turns the outcome into a flag and a
 * message for the user. test_connection chooses the check by key: mail accounts are handed on
 * whole, while the Serper, Gemini and NTA checks each open a session of their own and make a small
 * request. Their results come back through one place, which catches what they throw and removes
 * the tested value from the message.
 */
#include "app/services/credentials/connection_check.hpp"

#include <chrono>
#include <memory>

#include "app/services/credentials/mail_connection_check.hpp"
#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/net/service_urls.hpp"
#include "leadgen/search/serper_provider.hpp"
#include "leadgen/text/utf8.hpp"
#include "platform/local_time.hpp"

namespace kovanta {

namespace {

leadgen::HttpSession test_session() {
    return leadgen::create_session(leadgen::kConnectionTestUserAgent);
}

// Yesterday's local date, "YYYY-MM-DD": the registry only answers for days already closed.
std::string yesterday() {
    return platform::format_local(std::chrono::system_clock::now() - std::chrono::hours(24),
                                  "%Y-%m-%d");
}

ConnectionResult test_serper(const std::string& value) {
    leadgen::SerperProvider serper(test_session(), value, 1);
    // An empty balance is the only sign of failure here, so the message cannot say whether the key
    // or the network was at fault.
    if (const auto balance = serper.get_balance()) return {true, "接続OK（" + *balance + "）"};
    return {false, "Serper に接続できません（キーを確認してください）"};
}

ConnectionResult test_gemini(const std::string& value, const leadgen::AppConfig& base) {
    // Only LlmError is caught here, because its text is shown to the user, cut to a prefix. Other
    // exceptions travel on to test_connection, which shows a general message instead.
    try {
        auto options = leadgen::gemini_options(base.generation);
        // The user is waiting for the answer, so a failed request is reported at once instead of
        // being tried again.
        options.max_retries = 0;
        leadgen::GeminiClient client(std::make_shared<leadgen::HttpSession>(test_session()), value,
                                     base.generation.model, options);
        const auto names = client.list_models();
        return {true, "接続OK（利用可能なモデル " + std::to_string(names.size()) + " 件）"};
    } catch (const leadgen::LlmError& e) {
        return {false, "接続できません: " + leadgen::utf8_prefix(e.what(), 150)};
    }
}

ConnectionResult test_nta(const std::string& value) {
    auto session = test_session();
    const std::string day = yesterday();
    // The application ID goes in the query parameters, which are never logged with the URL.
    const auto response = leadgen::request_with_retry(
        session, "GET", leadgen::nta_base_url() + "/4/diff",
        {.max_retries = 0, .timeout = 30, .label = "国税庁接続テスト"},
        {.params = {{"id", value}, {"from", day}, {"to", day}, {"address", "13"}, {"type", "12"}}});
    // No response at all means the request failed before any status arrived; the message then
    // carries "通信エラー" where the status code would stand.
    if (response && response->status < 400) return {true, "接続OK"};
    const std::string status = response ? std::to_string(response->status) : "通信エラー";
    return {false, "接続できません（HTTP " + status + "。IDを確認してください）"};
}

// Shorter texts cannot be told apart from ordinary words of a message.
constexpr size_t kShortestScrubbedSecret = 4;

}  // namespace

std::string without_secret(std::string message, const std::string& secret) {
    // This also stops an empty secret, which find would match at every position, so the loop below
    // would never end.
    if (secret.size() < kShortestScrubbedSecret) return message;
    // The search resumes after the three asterisks just written. For "keykeykey" and the secret
    // "keykey", the first pass gives "***key" and the search from position 3 finds nothing more.
    for (size_t at = message.find(secret); at != std::string::npos;
         at = message.find(secret, at + 3)) {
        message.replace(at, secret.size(), "***");
    }
    return message;
}

ConnectionResult test_connection(const std::string& key, const std::string& value,
                                 const leadgen::AppConfig& base) {
    if (key == "smtp" || key == "gmail" || key == "m365") return test_mail_connection(key, value);
    // Unknown keys are turned away before the value is looked at, which also lets the last branch
    // of the choice below stand for "nta" alone.
    if (key != "serper" && key != "gemini" && key != "nta") return {false, "未対応のサービスです"};
    // A value sealed under a lost secret opens as empty text.
    if (value.empty()) return {false, "接続できません: 値が空です"};
    ConnectionResult result;
    try {
        result = key == "serper"   ? test_serper(value)
                 : key == "gemini" ? test_gemini(value, base)
                                   : test_nta(value);
    } catch (const std::exception&) {
        // Name the kind only: an error's own text may quote what it was given.
        result = {false, "接続できません: 予期しないエラー"};
    }
    // Runs on the message of every outcome from the three checks, success included.
    result.message = without_secret(std::move(result.message), value);
    return result;
}

}  // namespace kovanta
