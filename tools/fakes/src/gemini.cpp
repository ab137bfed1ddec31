/*
 * Imitates the model listing and text generation without a model: what comes back is taken from
 * the settings or made to fit the requested schema. Both routes check the key first and build the
 * model list from the same settings, so a model that is listed with generateContent can also be
 * called. Generation then validates the body, waits if told to, chooses a text and wraps it with
 * token counts derived from character counts. The position in the list of queued replies is the
 * only state kept between requests; it is shared by the handler threads and rewound by a scenario
 * reset.
 */
#include "gemini.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "double_support.hpp"
#include "schema_sample.hpp"

namespace fakes {
namespace {

constexpr const char* kDefaultKey = "test-gemini-key";
constexpr const char* kService = "generativelanguage.googleapis.com";
constexpr const char* kFallbackAnswer = "サンプルの応答です。";
constexpr int kDefaultPageSize = 50;
constexpr int kMaxPageSize = 1000;

// Held apart from the config because handing out a reply does not alter the list. Merging new
// settings leaves the position where it is, so a replaced list continues from the old index until
// a reset.
struct ReplyCursor {
    std::mutex mutex;
    std::size_t used = 0;  // guarded by mutex: entries of gemini.replies handed out
};

// Entries may be bare names or objects, as in configured lists. The last one does not support
// generateContent, so calling it for text gives the 404 without any configuration.
nlohmann::json default_models() {
    return nlohmann::json::array(
        {"gemini-3.5-flash-lite",
         "gemini-2.5-flash",
         "gemini-2.5-pro",
         {{"name", "text-embedding-004"}, {"supportedGenerationMethods", {"embedContent"}}}});
}

// Starts from a complete entry and lets an object's fields replace the defaults: {"name": "m",
// "topK": 1} keeps everything but topK. The name is left out of the copying because it would
// overwrite the value that carries the "models/" prefix.
nlohmann::json model_entry(const nlohmann::json& configured) {
    const std::string name = configured.is_string() ? configured.get<std::string>()
                                                    : configured.value("name", "unnamed");
    nlohmann::json model = {{"name", "models/" + name},
                            {"version", "001"},
                            {"displayName", name},
                            {"description", "kovanta-fakes model " + name},
                            {"inputTokenLimit", 1048576},
                            {"outputTokenLimit", 65536},
                            {"supportedGenerationMethods", {"generateContent", "countTokens"}},
                            {"temperature", 1.0},
                            {"topP", 0.95},
                            {"topK", 64},
                            {"maxTemperature", 2.0}};
    if (configured.is_object()) {
        for (const auto& [key, value] : configured.items()) {
            if (key != "name") model[key] = value;
        }
    }
    return model;
}

nlohmann::json model_list(const nlohmann::json& config) {
    auto out = nlohmann::json::array();
    // A configured list replaces the defaults as a whole; the two are not merged.
    for (const auto& entry : config.value("models", default_models())) {
        out.push_back(model_entry(entry));
    }
    return out;
}

// The search goes on after a matching name without the method, so with duplicate entries one that
// supports it is enough.
bool generates_content(const nlohmann::json& models, const std::string& name) {
    for (const auto& model : models) {
        if (model["name"] != "models/" + name) continue;
        for (const auto& method : model["supportedGenerationMethods"]) {
            if (method == "generateContent") return true;
        }
    }
    return false;
}

// On false the error response has already been written, and the caller must return without
// touching it. A key in the header takes precedence over one in the query. A missing key gives 403
// and a wrong one 400, so a client can tell the two cases apart.
bool key_accepted(const httplib::Request& req, const nlohmann::json& config,
                  httplib::Response& res) {
    std::string key = req.get_header_value("x-goog-api-key");
    if (key.empty()) key = req.get_param_value("key");
    if (key.empty()) {
        send_json(res, 403,
                  google_api_error(403, "PERMISSION_DENIED",
                                   "Method doesn't allow unregistered callers (callers without "
                                   "established identity). Please use API Key or other form of "
                                   "API consumer identity to call this API."));
        return false;
    }
    if (key == text_setting(config, "api_key", kDefaultKey)) return true;
    send_json(
        res, 400,
        google_api_error(400, "INVALID_ARGUMENT", "API key not valid. Please pass a valid API key.",
                         "API_KEY_INVALID", kService));
    return false;
}

// Counts code points in UTF-8 by skipping continuation bytes, whose top two bits are 10. A text of
// two kanji is 6 bytes but counts as 2. The result stands in for a token count.
std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (const unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// Parts without text, such as inline data, are passed over and so add nothing to the prompt count.
void add_part_texts(const nlohmann::json& content, std::string& out) {
    if (!content.is_object() || !content.contains("parts") || !content["parts"].is_array()) return;
    for (const auto& part : content["parts"]) {
        if (part.is_object() && part.contains("text") && part["text"].is_string()) {
            out += part["text"].get<std::string>();
        }
    }
}

// Call it after request_fault has accepted the body: reading a missing "contents" from a constant
// JSON value is undefined behaviour in this library.
std::string prompt_text(const nlohmann::json& body) {
    std::string text;
    if (body.contains("systemInstruction")) add_part_texts(body["systemInstruction"], text);
    for (const auto& content : body["contents"]) add_part_texts(content, text);
    return text;
}

// A string is used without quotes and other JSON is written out as text, so a structured reply can
// be configured as an object instead of an escaped string.
std::string as_text(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>()
                             : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Sources are tried in a fixed order: the queued replies, the standing reply, a sample for the
// schema, the fixed sentence. With replies ["a", "b"] and reply "z", successive calls give "a",
// "b", "z", "z". Once the queue is used up, the position stays at its end.
std::string answer_text(const nlohmann::json& config, const nlohmann::json& generation,
                        ReplyCursor& cursor) {
    const auto replies = config.value("replies", nlohmann::json::array());
    {
        // The lock covers both the bounds check and the increment, so two simultaneous requests
        // cannot receive the same entry or run past the end.
        std::lock_guard lock(cursor.mutex);
        if (replies.is_array() && cursor.used < replies.size()) {
            return as_text(replies[cursor.used++]);
        }
    }
    if (config.contains("reply")) return as_text(config["reply"]);
    if (generation.contains("responseSchema")) {
        return sample_for_schema(generation["responseSchema"])
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return kFallbackAnswer;
}

// The request faults the service refuses with 400; empty when the body is acceptable.
std::string request_fault(const nlohmann::json& body) {
    // Unparsable text arrives here as the parser's discarded value, which is not an object, so it
    // is reported together with valid JSON of the wrong kind.
    if (!body.is_object()) return "Invalid JSON payload received.";
    if (!body.contains("contents") || !body["contents"].is_array() || body["contents"].empty()) {
        return "* GenerateContentRequest.contents: contents is not specified\n";
    }
    const auto generation = body.value("generationConfig", nlohmann::json::object());
    if (generation.contains("responseSchema") &&
        generation.value("responseMimeType", "") != "application/json") {
        return "* GenerateContentRequest.generation_config.response_mime_type: response_schema "
               "needs response_mime_type application/json\n";
    }
    return "";
}

// The checks run from key to model to body, and the first failure decides the answer. A refused
// request neither waits for the configured delay nor uses up a queued reply.
void generate(Scenario& scenario, ReplyCursor& cursor, const httplib::Request& req,
              httplib::Response& res) {
    const auto config = service_config(scenario, "gemini");
    if (!key_accepted(req, config, res)) return;
    const std::string model = req.matches[1].str();
    if (!generates_content(model_list(config), model)) {
        send_json(res, 404,
                  google_api_error(404, "NOT_FOUND",
                                   "models/" + model +
                                       " is not found for API version v1beta, or is not supported "
                                       "for generateContent. Call ListModels to see the list of "
                                       "available models and their supported methods."));
        return;
    }
    // The last argument turns exceptions off, so bad JSON gives a discarded value for
    // request_fault to report instead of throwing out of the handler.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (const auto fault = request_fault(body); !fault.empty()) {
        send_json(res, 400, google_api_error(400, "INVALID_ARGUMENT", fault));
        return;
    }
    if (const int delay = config.value("delay_ms", 0); delay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    const auto prompt_tokens = characters(prompt_text(body));
    nlohmann::json answer = {{"modelVersion", model}, {"responseId", random_hex(22)}};
    // A blocked prompt is still a 200, with feedback in place of candidates. Returning here,
    // before a text is chosen, keeps the queued replies for later requests.
    if (config.contains("block_reason")) {
        answer["promptFeedback"] = {{"blockReason", config["block_reason"]}};
        answer["usageMetadata"] =
            config.value("usage", nlohmann::json{{"promptTokenCount", prompt_tokens},
                                                 {"totalTokenCount", prompt_tokens}});
        send_json(res, 200, answer);
        return;
    }
    const std::string text =
        answer_text(config, body.value("generationConfig", nlohmann::json::object()), cursor);
    auto parts = nlohmann::json::array();
    nlohmann::json usage = {{"promptTokenCount", prompt_tokens},
                            {"candidatesTokenCount", characters(text)}};
    std::size_t total = prompt_tokens + characters(text);
    // The thought goes in as a part of its own ahead of the answer, marked by a flag so that
    // clients can leave it out. Its length is counted separately but included in the total: a
    // prompt of 10 characters, an answer of 4 and a thought of 6 give 20, with 4 for the
    // candidates.
    if (config.contains("thought")) {
        const std::string thought = as_text(config["thought"]);
        parts.push_back({{"text", thought}, {"thought", true}});
        usage["thoughtsTokenCount"] = characters(thought);
        total += characters(thought);
    }
    usage["totalTokenCount"] = total;
    parts.push_back({{"text", text}});
    answer["candidates"] =
        nlohmann::json::array({{{"content", {{"parts", parts}, {"role", "model"}}},
                                {"finishReason", config.value("finish_reason", "STOP")},
                                {"index", 0}}});
    // Configured usage replaces the computed object whole, so counts left out of it are not filled
    // in.
    answer["usageMetadata"] = config.value("usage", usage);
    send_json(res, 200, answer);
}

void list_models(Scenario& scenario, const httplib::Request& req, httplib::Response& res) {
    const auto config = service_config(scenario, "gemini");
    if (!key_accepted(req, config, res)) return;
    const auto size = int_param(req, "pageSize", kDefaultPageSize, 1, kMaxPageSize);
    // The upper bound keeps the later sum of offset and size within int, as 2^30 + 1000 is still
    // below 2^31.
    const auto first = int_param(req, "pageToken", 0, 0, 1 << 30);
    if (!size || !first) {
        send_json(
            res, 400,
            google_api_error(400, "INVALID_ARGUMENT", "Request contains an invalid argument."));
        return;
    }
    const auto models = model_list(config);
    // With the four default models and pageSize=2, the first page carries the token "2". The
    // second starts there and has none, because 2 + 2 is not below 4. An offset past the end gives
    // an empty page without a token.
    nlohmann::json answer = {{"models", slice(models, static_cast<std::size_t>(*first),
                                              static_cast<std::size_t>(*size))}};
    // Page tokens are opaque to clients; the offset serves.
    if (static_cast<std::size_t>(*first) + static_cast<std::size_t>(*size) < models.size()) {
        answer["nextPageToken"] = std::to_string(*first + *size);
    }
    send_json(res, 200, answer);
}

}  // namespace

void mount_gemini(httplib::Server& server, Scenario& scenario) {
    // The reset hook and the route share ownership, so the cursor lives as long as either is
    // registered. The scenario is held by reference and must outlive the server.
    auto cursor = std::make_shared<ReplyCursor>();
    scenario.on_reset([cursor] {
        std::lock_guard lock(cursor->mutex);
        cursor->used = 0;
    });
    // The captured name excludes slashes and colons, so it ends before ":generateContent" and
    // comes without the "models/" prefix.
    server.Post(R"(/v1beta/models/([^/:]+):generateContent)",
                [&scenario, cursor](const httplib::Request& req, httplib::Response& res) {
                    generate(scenario, *cursor, req, res);
                });
    server.Get("/v1beta/models", [&scenario](const httplib::Request& req, httplib::Response& res) {
        list_models(scenario, req, res);
    });
}

}  // namespace fakes
