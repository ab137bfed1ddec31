/*
 * Judges a mail-sending system against an independent record of what should have happened.
 * Companies, messages, rules and suppression lists are public state that the operations change
 * directly; send_due then predicts whether a pass has work, on_captured checks one delivered mail
 * against that state, and reconcile compares the expected stages with the stored rows. Captures
 * have to be fed in before reconcile, because on_captured is what moves a message to kSent, and a
 * stored 送信済み would otherwise count as a mismatch. A failed check does not stop the run: findings
 * collect until take_findings empties them.
 */
#include "property/outreach_model.hpp"

#include <algorithm>
#include <chrono>

#include "app/services/send_queue/send_queue.hpp"

namespace itest::property {

namespace {

using namespace std::chrono;

// The footer as the recipient must read it, written out from the sender's details.
std::string expected_footer(const ModelSender& sender) {
    std::string text = "\n――――――――――――――――――――\n送信者: " + sender.name;
    if (!sender.address.empty()) text += "\n住所: " + sender.address;
    if (!sender.phone.empty() || !sender.email.empty()) {
        // With both fields set this gives "078-123-4567 info@test-shoji.jp". Without an e-mail the
        // joining space is trimmed off the end; without a phone two spaces remain after the colon.
        // The label's own colon ends the trimming at the latest.
        std::string contact = "\n連絡先: " + sender.phone + " " + sender.email;
        while (contact.back() == ' ') contact.pop_back();
        text += contact;
    }
    return text +
           "\n今後このようなご案内が不要な場合は、お手数ですが本メールに「配信停止」とご返信くださ"
           "い。";
}

// Interrupted and bounced rows share the status 失敗, so the error text tells them apart: an exact
// match for an interruption, a prefix for a bounce. A status that fits no case becomes kFailed,
// which reconcile reports when it first appears.
Stage stage_of(const StoredMessage& row) {
    if (row.status == "下書き") return Stage::kDraft;
    if (row.status == "送信予約") return Stage::kScheduled;
    if (row.status == "送信停止") return Stage::kStopped;
    if (row.status == "送信済み") return Stage::kSent;
    if (row.status == "失敗" && row.error == kovanta::kInterruptedSendError) {
        return Stage::kInterrupted;
    }
    if (row.status == "失敗" && row.error.rfind("宛先に届かず返送されました", 0) == 0) {
        return Stage::kBounced;
    }
    return Stage::kFailed;
}

std::string label(const ModelMessage& m) { return "message " + m.id + " to " + m.to; }

}  // namespace

const char* stage_name(Stage stage) {
    switch (stage) {
        case Stage::kDraft:
            return "下書き";
        case Stage::kScheduled:
            return "送信予約";
        case Stage::kStopped:
            return "送信停止";
        case Stage::kSent:
            return "送信済み";
        case Stage::kBounced:
            return "失敗(返送)";
        case Stage::kInterrupted:
            return "失敗(中断)";
        case Stage::kFailed:
            return "失敗";
    }
    return "?";
}

std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string domain_part(const std::string& text) {
    if (const auto scheme = text.find("://"); scheme != std::string::npos) {
        std::string host = text.substr(scheme + 3);
        host = host.substr(0, host.find_first_of("/?#:"));
        host = ascii_lower(host);
        return host.rfind("www.", 0) == 0 ? host.substr(4) : host;
    }
    const auto at = text.rfind('@');
    // Text with neither a scheme nor an "@" yields an empty string, so a bare domain must not be
    // passed through here.
    return at == std::string::npos ? "" : ascii_lower(text.substr(at + 1));
}

bool OutreachModel::company_blocked(const ModelCompany& c) const {
    // Names are compared exactly, while addresses and domains are lowered first to match the form
    // kept in the sets.
    if (c.refused || c.unsubscribed || suppressed_names.count(c.name)) return true;
    if (!c.url.empty() && suppressed_domains.count(domain_part(c.url))) return true;
    return std::any_of(c.emails.begin(), c.emails.end(), [&](const std::string& e) {
        return suppressed_addresses.count(ascii_lower(e)) ||
               suppressed_domains.count(domain_part(e));
    });
}

bool OutreachModel::blocked(const ModelMessage& m) const {
    // The recipient is tested as well because a mail may go to an address that is not among the
    // company's own.
    return company_blocked(companies[m.company]) || suppressed_addresses.count(ascii_lower(m.to)) ||
           suppressed_domains.count(domain_part(m.to));
}

bool OutreachModel::in_window(kovanta::LocalMoment now) const {
    const auto day = floor<days>(now);
    const weekday wd{day};
    if (rules.weekdays_only && (wd == Saturday || wd == Sunday)) return false;
    const auto hour = duration_cast<hours>(now - day).count();
    // The end hour is exclusive: with 9 to 18, a mail at 17:59 is inside and one at 18:00 is not.
    // An end of 24 keeps the window open until midnight.
    return rules.start_hour <= hour && hour < rules.end_hour;
}

std::optional<std::size_t> OutreachModel::message_index(const std::string& id) const {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].id == id) return i;
    }
    return std::nullopt;
}

void OutreachModel::check(bool ok, const std::string& finding) {
    // Passed checks count too; fail() on its own adds a finding and leaves the count alone.
    ++checks_;
    if (!ok) findings_.push_back(finding);
}

std::vector<std::string> OutreachModel::take_findings() {
    std::vector<std::string> out;
    out.swap(findings_);
    return out;
}

std::pair<long long, long long> OutreachModel::sent_within(kovanta::LocalMoment now) const {
    // The comparison includes the boundary: at 10:30 a mail captured at 09:30 still counts towards
    // the hour.
    const std::string hour_ago = kovanta::local_stamp(now - hours(1));
    const auto midnight = floor<days>(now);
    long long last_hour = 0;
    long long today = 0;
    for (const auto& c : captures) {
        if (kovanta::local_stamp(c.at) >= hour_ago) ++last_hour;
        if (c.at >= midnight) ++today;
    }
    return {last_hour, today};
}

void OutreachModel::check_limits(kovanta::LocalMoment now) {
    const auto [last_hour, today] = sent_within(now);
    // Strictly less, because the mail being checked is not yet in captures: with a limit of 8,
    // seven earlier mails pass and eight do not.
    check(last_hour < rules.per_hour,
          "perHour " + std::to_string(rules.per_hour) + " exceeded: " + std::to_string(last_hour) +
              " mails already went out since " + kovanta::local_stamp(now - hours(1)));
    check(today < rules.per_day, "perDay " + std::to_string(rules.per_day) + " exceeded: " +
                                     std::to_string(today) + " mails already went out today");
}

bool OutreachModel::send_due(kovanta::LocalMoment now) const {
    // A pause that ends exactly at `now` is over, and no stored pause means none applies.
    if (paused || !in_window(now) || (next_send && *next_send > now)) return false;
    const auto [last_hour, today] = sent_within(now);
    if (last_hour >= rules.per_hour || today >= rules.per_day) return false;
    // A send a kill cut off still waits in 送信予約 until this pass ends it: it is not due.
    const auto stamp = kovanta::local_stamp(now);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        // An empty scheduled_at, left by an immediate approval, sorts before any stamp and is
        // therefore due at once.
        if (m.stage == Stage::kScheduled && m.scheduled_at <= stamp && !cut_off_pending.count(i)) {
            return true;
        }
    }
    return false;
}

void OutreachModel::on_captured(const CapturedMail& mail, kovanta::LocalMoment now) {
    const std::string at = kovanta::local_stamp(now);
    // The insert runs inside the condition, so the ID is remembered for later mails whatever the
    // outcome.
    check(message_ids_.insert(mail.message_id).second && !mail.message_id.empty(),
          "Message-ID " + mail.message_id + " captured twice (or empty)");
    check(contents_.insert(mail.to + '\n' + mail.subject + '\n' + mail.body).second,
          "the same mail to " + mail.to + " captured twice: " + mail.subject);
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < messages.size() && !index; ++i) {
        // Subjects identify messages because each carries its own number. After an edit only the
        // new subject matches, so a mail with the old text ends up as one no message accounts for.
        if (messages[i].subject == mail.subject) index = i;
    }
    if (!index) {
        fail("captured a mail no message accounts for: " + mail.subject +
             " (Subject: " + mail.raw_subject + ") to " + mail.to);
        return;
    }
    auto& m = messages[*index];
    check(m.stage == Stage::kScheduled,
          label(m) + " captured at " + at + " while " + stage_name(m.stage));
    check(!cut_off_pending.count(*index), label(m) + " was sent again after its send was cut off");
    check(mail.to == m.to && ascii_lower(mail.envelope_to) == ascii_lower(m.to),
          label(m) + " captured with To " + mail.to + " / RCPT " + mail.envelope_to);
    // The footer starts with a newline of its own, so a blank line separates it from the body.
    check(mail.body == m.body + "\n" + expected_footer(sender),
          label(m) + " captured with another body or footer:\n" + mail.body);
    check(mail.body.find("「配信停止」") != std::string::npos,
          label(m) + " carries no unsubscribe text");
    check(!blocked(m), label(m) + " sent at " + at + " although the recipient was stopped");
    check(in_window(now), label(m) + " sent at " + at + " outside the window");
    check(!paused, label(m) + " sent at " + at + " while the circuit breaker held sending");
    check(m.scheduled_at <= at, label(m) + " sent at " + at + " before its time " + m.scheduled_at);
    check(!next_send || *next_send <= now,
          label(m) + " sent at " + at + " within the pause after the previous mail");
    check_limits(now);
    m.stage = Stage::kSent;
    // Recorded only after check_limits, which would otherwise count this mail against itself.
    captures.push_back({*index, now});
}

int OutreachModel::reconcile(const std::map<std::string, StoredMessage>& stored, bool worker_ran) {
    int stopped = 0;
    // The loop below finds model messages without a row; only this comparison notices surplus
    // rows.
    check(stored.size() == messages.size(), "the database holds " + std::to_string(stored.size()) +
                                                " messages, the run made " +
                                                std::to_string(messages.size()));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        auto& m = messages[i];
        const auto row = stored.find(m.id);
        if (row == stored.end()) {
            fail(label(m) + " is missing from the database");
            continue;
        }
        const Stage now = stage_of(row->second);
        ++checks_;
        if (now == m.stage) continue;
        // Stopping is accepted from a draft or a scheduled message alone, and only while the model
        // agrees that a rule blocks it.
        const bool may_stop = (m.stage == Stage::kDraft || m.stage == Stage::kScheduled) &&
                              now == Stage::kStopped && blocked(m);
        // A cut-off send ends 失敗 even if it was withdrawn or stopped after the kill.
        const bool ends_cut_off =
            now == Stage::kInterrupted && worker_ran && cut_off_pending.count(i) > 0;
        if (may_stop) ++stopped;
        if (!may_stop && !ends_cut_off) {
            fail(label(m) + ": expected " + stage_name(m.stage) + ", stored " + row->second.status +
                 " (" + row->second.error + ")");
        }
        // The stored stage is adopted even after a finding, so one deviation is not reported again
        // at each later step.
        m.stage = now;
    }
    // Without a worker pass nothing could have ended the cut-off sends, so they stay pending for a
    // later call.
    if (!worker_ran) return stopped;
    for (const auto i : cut_off_pending) {
        check(messages[i].stage == Stage::kInterrupted,
              label(messages[i]) + " cut off by the kill was not ended as 失敗");
    }
    cut_off_pending.clear();
    return stopped;
}

}  // namespace itest::property
