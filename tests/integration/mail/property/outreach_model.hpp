#pragma once
// The property run's own account of what the user did and what the rules allow, kept apart from
// the code under test: which recipients were stopped and when, the rules and the sender in force,
// every message and its stage, and every mail the SMTP server captured with the simulated moment
// of the step that sent it. The checks compare that account with the captured mail and the
// stored statuses; each finding is kept as a sentence for the failure report.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/jobs/schedule_timing.hpp"
#include "property/captured_mail.hpp"
#include "property/outreach_system.hpp"

namespace itest::property {

struct ModelRules {
    bool weekdays_only = true;
    long long start_hour = 9;
    long long end_hour = 18;
    long long per_hour = 8;
    long long per_day = 40;
    long long min_interval_sec = 120;
    long long max_interval_sec = 600;
};

struct ModelSender {
    std::string name = "株式会社テスト商事";
    std::string address = "兵庫県神戸市中央区1-2-3";
    std::string phone = "078-123-4567";
    std::string email = "info@test-shoji.jp";
};

struct ModelCompany {
    std::string id;
    std::string name;
    std::string url;
    std::vector<std::string> emails;
    std::vector<std::string> phones;
    bool refused = false;
    bool unsubscribed = false;
};

enum class Stage { kDraft, kScheduled, kStopped, kSent, kBounced, kInterrupted, kFailed };
const char* stage_name(Stage stage);

struct ModelMessage {
    std::string id;
    std::size_t company = 0;
    std::string to;
    std::string subject;
    std::string body;
    std::string scheduled_at;
    Stage stage = Stage::kDraft;
};

struct Capture {
    std::size_t message = 0;
    kovanta::LocalMoment at;
};

class OutreachModel {
  public:
    ModelRules rules;
    ModelSender sender;
    std::vector<ModelCompany> companies;
    std::vector<ModelMessage> messages;
    std::set<std::string> suppressed_addresses;  // lower case
    std::set<std::string> suppressed_domains;    // lower case
    std::set<std::string> suppressed_names;
    std::set<std::string> suppressed_phones;
    std::vector<Capture> captures;
    // Messages a killed worker was sending; the next pass must end them as 失敗.
    std::set<std::size_t> cut_off_pending;
    // The queue's next-send time as its pauses set it; a restart forgets it.
    std::optional<kovanta::LocalMoment> next_send;
    // The circuit breaker's hold as stored before the step: its own tests cover when it trips;
    // here nothing may go out while it holds.
    bool paused = false;

    // What the final check must refuse: a sales-refusal notice, an unsubscribed company, or the
    // company's name, one of its domains, its addresses or the recipient on the list. A telephone
    // entry forbids calls only.
    bool company_blocked(const ModelCompany& company) const;
    bool blocked(const ModelMessage& message) const;
    bool in_window(kovanta::LocalMoment now) const;
    std::optional<std::size_t> message_index(const std::string& id) const;
    // True when a send pass at `now` must act: inside the window, past the pause, under both
    // limits, with a message due. It then sends one mail or stops one the rules forbid.
    bool send_due(kovanta::LocalMoment now) const;

    // A mail captured during the step at `now`: checked against everything above, then recorded.
    void on_captured(const CapturedMail& mail, kovanta::LocalMoment now);
    // The stored statuses after a step: every change the step's own op did not record must be one
    // the rules allow.
    // Returns how many messages the step stopped.
    int reconcile(const std::map<std::string, StoredMessage>& stored, bool worker_ran);

    void fail(std::string finding) { findings_.push_back(std::move(finding)); }
    void count_check() { ++checks_; }
    std::vector<std::string> take_findings();
    long long checks() const { return checks_; }

  private:
    void check(bool ok, const std::string& finding);
    void check_limits(kovanta::LocalMoment now);
    // Mails captured within the hour before `now` (by minute stamps) and since midnight.
    std::pair<long long, long long> sent_within(kovanta::LocalMoment now) const;

    std::set<std::string> message_ids_;
    std::set<std::string> contents_;  // to, subject and body of every captured mail
    std::vector<std::string> findings_;
    long long checks_ = 0;
};

// Lower case ASCII, as addresses and domains are compared.
std::string ascii_lower(std::string text);
// The domain of an address, or the host of a URL without "www.", in lower case.
std::string domain_part(const std::string& address_or_url);

}  // namespace itest::property
