#pragma once
// Proposal profiles: what the user sells, as the message writer offers it. There is no delete;
// `active` false takes a profile out of use. Nothing here commits.
#include <string>
#include <vector>

#include "app/access/ctx.hpp"

namespace kovanta {

struct ProfileIn {
    std::string name;
    std::string service_name;
    std::string target;
    std::vector<std::string> strengths;
    std::string cta;
    std::string tone;
    std::string signature;
    bool active = true;
};

// Returns the new profile's id.
std::string create_profile(Ctx& ctx, const ProfileIn& in);
// Replaces all fields; 404 "見つかりません" for a profile the tenant does not have.
void edit_profile(Ctx& ctx, const std::string& profile_id, const ProfileIn& in);

}  // namespace kovanta
