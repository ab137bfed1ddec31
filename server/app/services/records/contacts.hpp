#pragma once
// Contact persons of a company. Their names, numbers and addresses never enter the activity
// history, so a deleted contact leaves no trace. Nothing commits here.
#include <string>

#include "app/access/ctx.hpp"

namespace kovanta {

struct ContactIn {
    std::string name;
    std::string department;
    std::string title;
    std::string phone;
    std::string email;
    std::string note;
};

// department and title joined by a blank, or "担当者" when both are empty.
std::string contact_label(const std::string& department, const std::string& title);

// Return the contact's id. 404 for unknown records; 400 for fields that do not validate.
std::string add_contact(Ctx& ctx, const std::string& company_id, const ContactIn& in);
void update_contact(Ctx& ctx, const std::string& contact_id, const ContactIn& in);
void delete_contact(Ctx& ctx, const std::string& contact_id);

}  // namespace kovanta
