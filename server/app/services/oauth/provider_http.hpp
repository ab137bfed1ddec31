#pragma once
// One call to a provider endpoint: a fresh service client, a 30-second time-out counted from the
// last byte moved, no repeats. Blocks the calling thread; call with no transaction open.
#include <string>
#include <vector>

#include "app/services/oauth/provider.hpp"
#include "leadgen/net/http_response.hpp"
#include "leadgen/net/request_with_retry.hpp"

namespace kovanta::oauth {

// The provider's answer, whatever its status. Throws mail::MailError of kind "ConnectionError"
// when no answer came (refused, timed out, broken framing).
leadgen::HttpResponse call_provider(const Provider& provider, const std::string& method,
                                    const std::string& url, const std::string& purpose,
                                    const leadgen::RequestOptions& options);

// The answer's JSON object when its content type begins with "application/json" and it parses
// as an object; an empty object otherwise.
nlohmann::json json_object_of(const leadgen::HttpResponse& response);

// `text` cut to a length fit for a page or a stored error, with every one of `secrets` (the
// client secret, tokens) taken out, in case a provider echoes what it was sent.
std::string provider_text(std::string text, const std::vector<std::string>& secrets);

}  // namespace kovanta::oauth
