// A body the language model's service answers with, read as the client reads it: the error text,
// the token counts, the answer text, and the JSON object inside that text. The input also goes
// to the object extraction directly, as an answer text of its own. Only LlmError may come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gemini_reply.hpp"
#include "json_extract.hpp"
#include "leadgen/llm/llm_error.hpp"

namespace {

void extract(std::string_view text) {
    try {
        if (!leadgen::extract_json_object(text).is_object()) std::abort();
    } catch (const leadgen::LlmError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    extract(body);

    leadgen::HttpResponse response;
    response.status = 400;
    response.content = body;
    leadgen::gemini_error_text(response);

    const auto reply = nlohmann::json::parse(body, nullptr, false);
    if (reply.is_discarded()) return 0;
    const auto usage = leadgen::gemini_usage(reply);
    if (usage.input_tokens < 0 || usage.output_tokens < 0) std::abort();
    try {
        extract(leadgen::gemini_text(reply).text);
    } catch (const leadgen::LlmError&) {
    }
    return 0;
}
