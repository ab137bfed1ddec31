#pragma once
// Writing answers. Bodies are handed to the server by a content provider of known length: no second
// copy of a large body, and no compression on loopback (the packaged cpp-httplib would otherwise
// compress whenever the client asks).
#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/errors/api_error.hpp"

namespace kovanta {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

inline constexpr const char* kJsonType = "application/json";
inline constexpr const char* kServerErrorDetail =
    "サーバーで予期しないエラーが発生しました。時間をおいてもう一度お試しください";

void send_body(httplib::Response& res, std::string body, const std::string& content_type,
               int status = 200);
void send_json(httplib::Response& res, std::string body, int status = 200);
void send_json(httplib::Response& res, const rapidjson::StringBuffer& buffer, int status = 200);
// A large answer served straight from the writer's buffer, without copying it into a string.
void send_json(httplib::Response& res, std::shared_ptr<const rapidjson::StringBuffer> buffer,
               int status = 200);
// A file to download: the suggested name, percent-encoded UTF-8, in X-Filename and in
// Content-Disposition.
void send_download(httplib::Response& res, std::string bytes, const std::string& content_type,
                   const std::string& file_name);
std::string percent_encode(std::string_view text);
// A one-field answer such as {"deleted": id} or {"updated": 3}.
void send_field(httplib::Response& res, std::string_view key, std::string_view value);
void send_field(httplib::Response& res, std::string_view key, int value);
// A stored JSON value (a state the worker keeps in the options) as the whole answer.
void send_value(httplib::Response& res, const nlohmann::json& value);
void send_error(httplib::Response& res, int status, std::string_view detail);
void send_validation_error(httplib::Response& res, const ValidationError& error);

// Writes a value held by nlohmann (rules, stored JSON) into a streaming writer as raw JSON.
void write_raw(JsonWriter& w, const nlohmann::ordered_json& value);
void write_raw(JsonWriter& w, const nlohmann::json& value);
void write_string(JsonWriter& w, std::string_view text);

}  // namespace kovanta
