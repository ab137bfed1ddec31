#pragma once
// Helpers shared by the service doubles: JSON answers, the per-service settings read from
// Scenario::config(), fixture lists that may be given as a count, stable and random ids, the
// Google API error shape, and URL-safe Base64. Stateless; safe on any handler thread.
#include <httplib.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "scenario.hpp"

namespace fakes {

void send_json(httplib::Response& res, int status, const nlohmann::json& body);

// A minimal HTML page (the sign-in pages' error screens); `title` and `text` are sent as they are.
void send_page(httplib::Response& res, int status, const std::string& title,
               const std::string& text);

// config()[service] when it is an object, else an empty object.
nlohmann::json service_config(const Scenario& scenario, std::string_view service);

// section[key] when it is text, else `fallback`.
std::string text_setting(const nlohmann::json& section, const char* key, std::string_view fallback);

// The fixture for `query` in `table` (an object of query → fixture), falling back to table["*"].
// A list is answered as it is; a whole number n stands for the items generate(1) .. generate(n);
// anything else, or no entry, is an empty list.
nlohmann::json fixture_items(const nlohmann::json& table, const std::string& query,
                             const std::function<nlohmann::json(int)>& generate);

// Items [first, first + count) of a list, clipped to its end.
nlohmann::json slice(const nlohmann::json& items, std::size_t first, std::size_t count);

// True when `list` is not a list (nothing restricted) or holds `value`.
bool allowed_by(const nlohmann::json& list, const std::string& value);

// FNV-1a of the text: the same text gives the same number in every run.
std::uint32_t stable_hash(std::string_view text);
// stable_hash as 8 lower-case hex digits.
std::string stable_hex(std::string_view text);
// `digits` random lower-case hex digits.
std::string random_hex(std::size_t digits);

// "http://<label>.localhost:<port>/" on the port the request came in on, so that generated links
// lead back to this program (fixture sites are found by that name, everything else is a quick 404).
std::string local_site_url(const httplib::Request& req, std::string_view label);

// The token of an "Authorization: Bearer <token>" header; empty when there is none.
std::string bearer_token(const httplib::Request& req);

// A query parameter as a whole number in [low, high]: `fallback` when empty, nothing when it is
// not such a number.
std::optional<int> int_param(const httplib::Request& req, const char* name, int fallback, int low,
                             int high);

// `url` with the query parameters appended ("?" or "&" as the URL needs).
std::string with_query(std::string url, const httplib::Params& params);

// The error body of Google's JSON APIs: {"error": {"code", "message", "status", ...}}. With a
// `reason`, an ErrorInfo detail naming it and `service` is added, as the key checks do.
nlohmann::json google_api_error(int code, std::string_view status, std::string_view message,
                                std::string_view reason = {}, std::string_view service = {});

// URL-safe Base64 (padding optional) to bytes; nothing when the text is not that alphabet.
std::optional<std::string> decode_base64url(std::string_view text);

}  // namespace fakes
