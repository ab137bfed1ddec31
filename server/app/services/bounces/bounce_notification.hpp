#pragma once
// A sending service's bounce notification: a JSON body (or a JSON envelope whose "Message" holds
// one) with notificationType or eventType "Bounce". Only bounceType "Permanent" names addresses
// to suppress; transient and undetermined bounces give none. Thread-safe.
#include <optional>
#include <string_view>
#include <vector>

#include "app/services/bounces/bounce_parser.hpp"

namespace kovanta::bounces {

// nullopt when `text` is no such notification, else its permanent bounces (possibly none).
std::optional<std::vector<Bounce>> notification_bounces(std::string_view text);

// The headers such a notification arrives with.
bool is_notification_sender(std::string_view from, std::string_view subject);

}  // namespace kovanta::bounces
