// A JSON request body through BodyReader: every field of the body read as each kind of value,
// with and without a fallback, then finish(). A value read without a problem must be the value
// that was sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/http/body_reader.hpp"

namespace {

bool accepted(const kovanta::BodyReader& body) {
    try {
        body.finish();
        return true;
    } catch (const kovanta::ValidationError&) {
        return false;
    }
}

void read_every_way(kovanta::BodyReader& body, const std::string& field) {
    body.text(field);
    body.text(field, "", 10);
    body.integer(field, 0, kovanta::IntRange{-100, 100});
    body.number(field, 0.0);
    body.boolean(field, false);
    body.choice(field, {"daily", "weekly"}, "daily");
    body.text_list(field);
    body.optional_text(field);
    body.optional_boolean(field);
    body.optional_text_list(field);
}

// Compared by value: nlohmann's own comparison converts an unsigned value to a signed one.
bool same_number(long long read, const nlohmann::json& sent) {
    if (sent.is_number_float()) return static_cast<double>(read) == sent.get<double>();
    if (sent.is_number_unsigned()) {
        return read >= 0 && static_cast<unsigned long long>(read) == sent.get<unsigned long long>();
    }
    return sent.is_number_integer() && read == sent.get<long long>();
}

// One field alone, so that a missing problem is not hidden by another field's.
void check_values(const std::string& field, const nlohmann::json& value) {
    const std::string single = nlohmann::json{{field, value}}.dump();
    {
        kovanta::BodyReader body(single);
        const long long read = body.integer(field);
        if (accepted(body) && !same_number(read, value)) std::abort();
    }
    {
        kovanta::BodyReader body(single);
        const std::string read = body.text(field);
        if (accepted(body) && read != value) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kovanta::BodyReader body(std::string_view(reinterpret_cast<const char*>(data), size));
    body.text("name");  // a required field, whatever the body holds
    if (body.json().is_object()) {
        for (const auto& [field, value] : body.json().items()) {
            read_every_way(body, field);
            check_values(field, value);
        }
    }
    accepted(body);
    return 0;
}
