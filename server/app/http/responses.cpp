/*
 * Builds the answers the handlers send. JSON answers are written into a rapidjson buffer and go
 * through send_json, while errors, single fields and stored values differ only in what they write
 * first. Nearly all paths end in send_body, which moves the bytes into shared ownership and gives
 * the server a provider that reads from them; the overload taking a shared buffer does the same
 * without the string. The data must live that way because the server sends it after the handler
 * has returned.
 */
#include "app/http/responses.hpp"

#include <cctype>
#include <memory>

namespace kovanta {

namespace {

template <typename Json>
void write_raw_json(JsonWriter& w, const Json& value) {
    // Compact output; invalid UTF-8 is replaced instead of making dump throw halfway through an
    // answer.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The type only tells the writer what kind of value follows, for its structure checks; the
    // text is copied as it is, so numbers, booleans and null can share the last case.
    const auto type = value.is_object()   ? rapidjson::kObjectType
                      : value.is_array()  ? rapidjson::kArrayType
                      : value.is_string() ? rapidjson::kStringType
                                          : rapidjson::kNumberType;
    w.RawValue(text.data(), text.size(), type);
}

}  // namespace

void send_body(httplib::Response& res, std::string body, const std::string& content_type,
               int status) {
    res.status = status;
    auto shared = std::make_shared<std::string>(std::move(body));
    // An empty body has nothing for a provider to deliver, so it is set directly.
    if (shared->empty()) {
        res.set_content("", content_type);
        return;
    }
    res.set_content_provider(shared->size(), content_type,
                             [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(shared->data() + offset, length);
                             });
}

void send_json(httplib::Response& res, std::string body, int status) {
    send_body(res, std::move(body), kJsonType, status);
}

// Copies the buffer, so the caller's may be a local variable that ends with the handler.
void send_json(httplib::Response& res, const rapidjson::StringBuffer& buffer, int status) {
    send_json(res, std::string(buffer.GetString(), buffer.GetSize()), status);
}

// The provider's capture keeps the buffer alive until the answer is sent. The pointer must not be
// null, and nothing may write to the buffer after this call.
void send_json(httplib::Response& res, std::shared_ptr<const rapidjson::StringBuffer> buffer,
               int status) {
    res.status = status;
    const std::size_t size = buffer->GetSize();
    res.set_content_provider(size, kJsonType,
                             [buffer](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(buffer->GetString() + offset, length);
                             });
}

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: with a signed char, the lead byte of a Japanese character would
    // be negative and index outside kHex. Byte 0xE4 gives 14 and 4, so it becomes %E4.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

void send_download(httplib::Response& res, std::string bytes, const std::string& content_type,
                   const std::string& file_name) {
    // Encoding also turns quotes and line breaks into plain ASCII, so any file name fits in a
    // header. Page scripts of allowed origins can read X-Filename because install_cors exposes it.
    const auto encoded = percent_encode(file_name);
    res.set_header("Content-Disposition", "attachment; filename*=UTF-8''" + encoded);
    res.set_header("X-Filename", encoded);
    send_body(res, std::move(bytes), content_type);
}

void send_error(httplib::Response& res, int status, std::string_view detail) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("detail");
    write_string(w, detail);
    w.EndObject();
    send_json(res, buffer, status);
}

// Here detail is a list with one object per problem, whereas send_error writes a string, so
// clients have to expect both shapes.
void send_validation_error(httplib::Response& res, const ValidationError& error) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("detail");
    w.StartArray();
    for (const auto& p : error.problems()) {
        w.StartObject();
        w.Key("loc");
        write_raw(w, p.loc);
        w.Key("msg");
        write_string(w, p.msg);
        w.Key("type");
        write_string(w, p.type);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    send_json(res, buffer, 422);
}

void send_value(httplib::Response& res, const nlohmann::json& value) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    write_raw(w, value);
    send_json(res, buffer);
}

void write_raw(JsonWriter& w, const nlohmann::ordered_json& value) { write_raw_json(w, value); }

void write_raw(JsonWriter& w, const nlohmann::json& value) { write_raw_json(w, value); }

namespace {

// The callback must write exactly one value, since the object is closed right after it.
template <typename Put>
void send_one_field(httplib::Response& res, std::string_view key, Put put) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    write_string(w, key);
    put(w);
    w.EndObject();
    send_json(res, buffer);
}

}  // namespace

void send_field(httplib::Response& res, std::string_view key, std::string_view value) {
    send_one_field(res, key, [&](JsonWriter& w) { write_string(w, value); });
}

void send_field(httplib::Response& res, std::string_view key, int value) {
    send_one_field(res, key, [&](JsonWriter& w) { w.Int(value); });
}

void write_string(JsonWriter& w, std::string_view text) {
    // The length is passed because a string_view need not end in a null character.
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace kovanta
