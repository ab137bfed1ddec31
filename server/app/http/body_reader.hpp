#pragma once
// Reads a JSON request body field by field and collects every problem; finish() throws one
// ValidationError (422) listing them all. A field without a fallback is required.
//
//   BodyReader body(req.body);
//   auto name = body.text("name", std::nullopt, 100);
//   auto per_day = body.integer("perDay", 40, {{0, 1000}});
//   body.finish();
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors/api_error.hpp"

namespace kovanta {

struct IntRange {
    long long min;
    long long max;
};

class BodyReader {
  public:
    // Deeper nesting than any request needs is refused as a whole (422).
    static constexpr int kMaxDepth = 16;

    explicit BodyReader(std::string_view body);

    std::string text(const std::string& field, std::optional<std::string> fallback = std::nullopt,
                     size_t max_chars = 0);
    long long integer(const std::string& field, std::optional<long long> fallback = std::nullopt,
                      std::optional<IntRange> range = std::nullopt);
    double number(const std::string& field, std::optional<double> fallback = std::nullopt);
    bool boolean(const std::string& field, std::optional<bool> fallback = std::nullopt);
    std::string choice(const std::string& field, const std::vector<std::string>& allowed,
                       std::optional<std::string> fallback = std::nullopt);
    std::vector<std::string> text_list(
        const std::string& field,
        std::optional<std::vector<std::string>> fallback = std::vector<std::string>{});
    // Absent or null: nothing (no change); otherwise the value, checked like the others.
    std::optional<std::string> optional_text(const std::string& field);
    std::optional<bool> optional_boolean(const std::string& field);
    std::optional<std::vector<std::string>> optional_text_list(const std::string& field);
    bool has(const std::string& field) const;
    // A problem found by the caller's own check, reported with the others by finish().
    void add_problem(const std::string& field, std::string msg, std::string type) {
        problem(field, std::move(msg), std::move(type));
    }

    // Throws ValidationError when any problem was found.
    void finish() const;

    const nlohmann::json& json() const { return body_; }

  private:
    // The field's value, or nullptr when absent (recording "missing" when required).
    const nlohmann::json* field_value(const std::string& field, bool required);
    void problem(const std::string& field, std::string msg, std::string type);

    nlohmann::json body_;
    bool usable_ = false;
    std::vector<Problem> problems_;
};

}  // namespace kovanta
