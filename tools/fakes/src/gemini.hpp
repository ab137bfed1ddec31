#pragma once
// Double of the Gemini REST API (KOVANTA_GEMINI_URL = the fakes' base URL):
//
//   POST /v1beta/models/{model}:generateContent
//       → {"candidates": [{"content": {"parts", "role"}, "finishReason", "index"}],
//          "usageMetadata", "modelVersion", "responseId"}
//   GET  /v1beta/models?pageSize=(50)&pageToken=
//       → {"models": [{"name": "models/...", "supportedGenerationMethods", ...}], "nextPageToken"?}
//
// The key travels in the header x-goog-api-key (or the query `key`) and must equal config
// gemini.api_key ("test-gemini-key"). As the service answers: no key → 403 PERMISSION_DENIED; a
// wrong key → 400 INVALID_ARGUMENT with reason API_KEY_INVALID; a model not in the list (or
// without generateContent) → 404 NOT_FOUND; a body without `contents`, or a responseSchema without
// responseMimeType "application/json" → 400 INVALID_ARGUMENT.
//
// The answer text is, in this order: the next unused entry of config gemini.replies (a list, used
// up across calls until reset), else config gemini.reply, else a value that follows the request's
// responseSchema (schema_sample.hpp), else a fixed sentence. A JSON value is sent as its JSON text,
// a string as it is. Other settings under config gemini:
//   models          the model list: names, or objects with "name" and "supportedGenerationMethods"
//   thought         text of a thought part placed before the answer ({"thought": true})
//   finish_reason   finishReason of the candidate ("STOP")
//   block_reason    answer with no candidate and promptFeedback.blockReason set to this
//   usage           usageMetadata to send as it is
//   delay_ms        a slow model: every generateContent answer waits this long
// Without `usage`, promptTokenCount is the number of characters of the system and user texts,
// candidatesTokenCount that of the answer, thoughtsTokenCount that of the thought (when any).
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_gemini(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
