#pragma once
// Generation for one lead of the batch run: analysis, drafts and call memo into the lead itself.
#include "leadgen/config/sections.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/llm/message_writer.hpp"

namespace kovanta::batch {

// Sets `generation_status`: "disabled" without a writer, "skipped_no_site" without a site excerpt
// (unless `generate_without_url`), "failed" when the writer did not succeed (with an error on the
// lead), "call_memo_only" when the site refuses sales approaches, else "success".
// LlmFatalError and anything unexpected pass to the caller.
void generate_messages(leadgen::Lead& lead, leadgen::MessageWriter* writer,
                       const leadgen::GenerationConfig& config);

}  // namespace kovanta::batch
