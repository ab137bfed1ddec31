#include "app/services/bounces/bounce_notification.hpp"

#include <nlohmann/json.hpp>

#include "app/policy/domains.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::bounces {

namespace {

using json = nlohmann::json;

std::string text_at(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<json> parsed_object(std::string_view text) {
    auto parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// A notification delivered through a topic arrives wrapped: its "Message" is the notification.
json unwrapped(json object) {
    if (const auto inner = text_at(object, "Message"); !inner.empty()) {
        if (auto notification = parsed_object(inner)) return std::move(*notification);
    }
    return object;
}

bool is_bounce_notification(const json& object) {
    return text_at(object, "notificationType") == "Bounce" ||
           text_at(object, "eventType") == "Bounce";
}

}  // namespace

std::optional<std::vector<Bounce>> notification_bounces(std::string_view text) {
    const auto trimmed = leadgen::trim(text);
    if (trimmed.empty() || trimmed.front() != '{') return std::nullopt;
    const auto envelope = parsed_object(trimmed);
    if (!envelope) return std::nullopt;
    const auto notification = unwrapped(*envelope);
    if (!is_bounce_notification(notification)) return std::nullopt;
    std::vector<Bounce> bounces;
    const auto bounce = notification.find("bounce");
    if (bounce == notification.end() || !bounce->is_object() ||
        text_at(*bounce, "bounceType") != "Permanent") {
        return bounces;
    }
    const auto recipients = bounce->find("bouncedRecipients");
    if (recipients == bounce->end() || !recipients->is_array()) return bounces;
    for (const auto& recipient : *recipients) {
        if (!recipient.is_object()) continue;
        const auto address = lower(leadgen::trim(text_at(recipient, "emailAddress")));
        if (address.find('@') == std::string::npos) continue;
        auto reason =
            leadgen::utf8_prefix(leadgen::trim(text_at(recipient, "diagnosticCode")), 200);
        bounces.push_back(
            {address, text_at(recipient, "status"), reason.empty() ? kDefaultReason : reason});
    }
    return bounces;
}

bool is_notification_sender(std::string_view from, std::string_view subject) {
    return lower(from).find("sns.amazonaws.com") != std::string::npos ||
           lower(subject).find("aws notification message") != std::string::npos;
}

}  // namespace kovanta::bounces
