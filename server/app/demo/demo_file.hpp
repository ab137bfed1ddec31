#pragma once
// The demonstration data file (server/app/seed_data.json under the resource folder), read and
// checked whole before anything is stored.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/records/account.hpp"
#include "app/db/records/activity.hpp"
#include "app/db/records/call_log.hpp"
#include "app/db/records/company.hpp"
#include "app/db/records/job.hpp"
#include "app/db/records/message.hpp"
#include "app/db/records/service_profile.hpp"
#include "app/db/records/suppression.hpp"
#include "app/db/records/usage_record.hpp"

namespace kovanta {

// The file is missing, is not JSON, lacks a key, holds a value of the wrong type or refers to a
// company it does not contain. The message is a Japanese sentence naming the file and the place.
class DemoDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Records as the file gives them. Ids are the file's own local ids: profile and company ids, and
// the company and profile references of calls, messages and activities. Tenant ids are empty.
struct DemoData {
    std::string business_name;
    nlohmann::json rules;
    nlohmann::json budget;
    db::User user;  // name and email of the first entry of `users`
    std::vector<db::ServiceProfile> profiles;
    std::vector<db::Company> companies;
    std::vector<db::CallLog> calls;        // company_id names a company of the file
    std::vector<db::Message> messages;     // company_id names a company; profile_id may name none
    std::vector<db::Activity> activities;  // company_id may name none
    std::vector<db::Job> jobs;
    std::vector<db::Suppression> suppressions;
    std::vector<db::UsageRecord> usage;  // service mapped to its key, at, usd and detail filled in
};

std::filesystem::path default_demo_file();

// Throws DemoDataError.
DemoData read_demo_data(const std::filesystem::path& file);

// The service key behind a usage label of the data set ("Gemini 入力" → gemini_input); any other
// text comes back unchanged.
std::string demo_usage_service(std::string_view service);

}  // namespace kovanta
