#pragma once
// Telephone calls and free notes of a company. Nothing commits here.
#include <string>

#include "app/access/ctx.hpp"

namespace kovanta {

struct CallIn {
    std::string phone;
    std::string result;
    std::string note;
    std::string next_at;
};

// Logs the call with its effects on status, warnings and planned call; returns the call's id.
std::string log_call(Ctx& ctx, const std::string& company_id, const CallIn& call);

// Logs a free note on the company; returns the activity's id.
std::string add_note(Ctx& ctx, const std::string& company_id, const std::string& detail);

}  // namespace kovanta
