#include "app/policy/resend_rules.hpp"

namespace kovanta {

bool may_resend(std::string_view error) {
    // The texts the bounce check and the send queue store; the interface keeps the same list
    // (ui/src/lib/resend-rules.ts).
    static constexpr std::string_view kFinal[] = {
        "RefusedError:", "CommandRefusedError:", "宛先に届かず返送されました",
        "送信元が受信側に拒否されました", "送信中に処理が中断された"};
    if (error.empty()) return false;
    for (const auto prefix : kFinal) {
        if (error.starts_with(prefix)) return false;
    }
    return true;
}

}  // namespace kovanta
