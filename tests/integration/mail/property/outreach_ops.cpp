/*
 * Provides the weighted random operations that play the user, the clock and the send worker in a
 * property run. An operation draws its input through c.rng, acts on the system by a request or a
 * direct database write, and then enters in the model only what the rules predict, not what the
 * system reports; bounce is the exception, as it reads back which mail failed. Operations set
 * c.note before checking a result, since the findings quote it. The send pass and the kill also
 * leave flags in the context that say what the step may or must have done. set_up_tenant stores
 * the model's starting rules and sender.
 */
#include "property/outreach_ops.hpp"

#include <chrono>
#include <stdexcept>

#include "app/db/records/company.hpp"
#include "app/db/records/message.hpp"
#include "app/db/stamps.hpp"
#include "app/services/bounces/apply_bounces.hpp"
#include "app/services/preferences/tenant_settings.hpp"
#include "app/services/records/companies.hpp"
#include "app/services/records/messages.hpp"
#include "app/services/records/suppressions.hpp"
#include "app/services/send_queue/circuit_breaker.hpp"

namespace itest::property {

namespace {

using namespace std::chrono;

// Both ends are included, and lo must not exceed hi.
long long between(OpContext& c, long long lo, long long hi) {
    return std::uniform_int_distribution<long long>(lo, hi)(c.rng);
}
// Draws 1 to 100, so 0 percent never happens and 100 always does.
bool chance(OpContext& c, int percent) { return between(c, 1, 100) <= percent; }
template <class T>
const T& one_of(OpContext& c, const std::vector<T>& items) {
    // The list must not be empty: a size of 0 would ask between for the range 0 to -1.
    return items[static_cast<std::size_t>(between(c, 0, static_cast<long long>(items.size()) - 1))];
}

// Addresses and hosts are written in mixed case now and then, as people type them.
std::string some_case(OpContext& c, std::string text) {
    // One text in five is altered, and in it about half of the lower-case ASCII letters. Bytes of
    // Japanese characters fall outside a to z and stay as they are.
    if (chance(c, 80)) return text;
    for (char& ch : text) {
        if (ch >= 'a' && ch <= 'z' && chance(c, 50)) ch = static_cast<char>(ch - 'a' + 'A');
    }
    return text;
}

// Domains are shared by a few companies each, and one free-mail domain by many.
std::string some_domain(OpContext& c) {
    // With 300 numbered domains, companies soon share some, so blocking one domain can stop mail
    // to several of them.
    return chance(c, 5) ? "freemail.example.jp"
                        : "d" + std::to_string(between(c, 0, 299)) + ".co.jp";
}

// A message of the model picked among those in `stage` most of the time, so that most
// operations act on something they apply to and the rest test the refusals.
std::optional<std::size_t> some_message(OpContext& c, Stage stage) {
    const auto& ms = c.model.messages;
    if (ms.empty()) return std::nullopt;
    // The result is not guaranteed to be in `stage`: the other 15 percent, and the case where no
    // message is in that stage, fall through to a pick among all messages. Callers have to look at
    // the stage again. It is empty only when the model has no messages.
    if (chance(c, 85)) {
        std::vector<std::size_t> in_stage;
        for (std::size_t i = 0; i < ms.size(); ++i) {
            if (ms[i].stage == stage) in_stage.push_back(i);
        }
        if (!in_stage.empty()) return one_of(c, in_stage);
    }
    return static_cast<std::size_t>(between(c, 0, static_cast<long long>(ms.size()) - 1));
}

std::optional<std::size_t> some_company(OpContext& c) {
    if (c.model.companies.empty()) return std::nullopt;
    return static_cast<std::size_t>(
        between(c, 0, static_cast<long long>(c.model.companies.size()) - 1));
}

// A returned status of 0 means the request was accepted.
Refusal store_rules(OutreachSystem& system, const ModelRules& r) {
    kovanta::RulesIn in;
    in.weekdays_only = r.weekdays_only;
    in.start_hour = r.start_hour;
    in.end_hour = r.end_hour;
    in.per_hour = r.per_hour;
    in.per_day = r.per_day;
    in.min_interval_sec = r.min_interval_sec;
    in.max_interval_sec = r.max_interval_sec;
    return system.request([&](kovanta::Ctx& ctx) { kovanta::save_rules(ctx, in); });
}

Refusal store_sender(OutreachSystem& system, const ModelSender& s) {
    kovanta::CompanyIn in;
    in.name = s.name;
    in.address = s.address;
    in.phone = s.phone;
    in.email = s.email;
    return system.request([&](kovanta::Ctx& ctx) { kovanta::save_company(ctx, in); });
}

// Mostly the company of a mail waiting to go out: a stop that comes between approval and
// sending is the one only the send pass's last look can catch.
std::optional<std::size_t> company_with_waiting_mail(OpContext& c) {
    if (const auto i = some_message(c, Stage::kScheduled)) {
        const auto& m = c.model.messages[*i];
        // some_message may hand back a message in another stage, so it is tested here before its
        // company is used.
        if (m.stage == Stage::kScheduled) return m.company;
    }
    return some_company(c);
}

// Status 0 stands for expected success, and the detail text is then not compared. A refusal must
// match in both status and wording.
void expect_refusal(OpContext& c, const Refusal& got, int status, const std::string& detail) {
    c.model.count_check();
    if (got.status != status || (status && got.detail != detail)) {
        c.model.fail(c.note + ": expected " +
                     (status ? std::to_string(status) + " " + detail : "success") + ", got " +
                     (got.status ? std::to_string(got.status) + " " + got.detail : "success"));
    }
}

// Writes the company to the database first, then to the model, and returns its index there. The
// push may reallocate the vector, so a reference into model.companies taken before the call must
// not be used after it.
std::size_t new_company(OpContext& c) {
    ModelCompany m;
    m.id = kovanta::new_id();
    // With 2000 possible names, different companies can share one, which lets a stop by name reach
    // more than the company it was aimed at.
    m.name = "株式会社見本" + std::to_string(between(c, 0, 1999));
    const auto domain = some_domain(c);
    if (chance(c, 80))
        m.url = some_case(c, (chance(c, 70) ? "https://www." : "https://") + domain + "/");
    const char* locals[] = {"info", "sales", "contact", "soumu"};
    // At least one address is made, which later one_of(c, company.emails) calls depend on.
    for (long long n = between(c, 1, 2); n > 0; --n) {
        // Some addresses lie on another domain than the website, so a domain stop has to look at
        // both the URL and the e-mails.
        const auto mail_domain = chance(c, 85) ? domain : some_domain(c);
        m.emails.push_back(some_case(c, std::string(locals[between(c, 0, 3)]) + "@" + mail_domain));
    }
    for (long long n = between(c, 0, 2); n > 0; --n) {
        m.phones.push_back("06-6000-" + std::to_string(1000 + between(c, 0, 199)));
    }
    c.system.write([&](kovanta::db::UnitOfWork& uow) {
        kovanta::db::Company row;
        row.id = m.id;
        row.tenant_id = c.system.tenant_id();
        row.lead_key = "lead-" + m.id;
        row.name = m.name;
        row.url = m.url;
        row.emails = m.emails;
        row.phones = m.phones;
        row.created_at = kovanta::local_stamp(c.now);
        kovanta::db::insert_company(uow.db(), row);
    });
    c.model.companies.push_back(std::move(m));
    return c.model.companies.size() - 1;
}

void draft(OpContext& c) {
    // The test for an empty list comes first, so some_company is dereferenced only when there is a
    // company to pick.
    const auto company =
        c.model.companies.empty() || chance(c, 85) ? new_company(c) : *some_company(c);
    const auto& owner = c.model.companies[company];
    ModelMessage m;
    m.id = kovanta::new_id();
    m.company = company;
    // The number is the index the message is about to get. It makes subject and body unique, which
    // on_captured needs to find the message and to recognise a repeated mail.
    const auto n = std::to_string(c.model.messages.size());
    m.to = chance(c, 70) ? some_case(c, one_of(c, owner.emails))
                         : some_case(c, "tanto" + n + "@" + domain_part(one_of(c, owner.emails)));
    m.subject = "業務効率化のご提案（No." + n + "）";
    // The line holding a single dot would end the message in SMTP unless it is escaped in transit,
    // so the body comparison also covers that.
    m.body = "ご担当者様\n\n突然のご連絡失礼いたします。\n.\n整理番号 " + n;
    c.system.write([&](kovanta::db::UnitOfWork& uow) {
        kovanta::db::Message row;
        row.id = m.id;
        row.tenant_id = c.system.tenant_id();
        row.company_id = owner.id;
        row.channel = "email";
        row.to = m.to;
        row.subject = m.subject;
        row.body = m.body;
        row.unsubscribe_token = kovanta::new_uuid_hex();
        kovanta::db::insert_message(uow.db(), row);
    });
    c.note = "draft No." + n + " to " + m.to + " of " + owner.name;
    c.model.messages.push_back(std::move(m));
}

void approve(OpContext& c, bool later) {
    const auto i = some_message(c, Stage::kDraft);
    if (!i) return;
    auto& m = c.model.messages[*i];
    // A later time lies between one minute and 48 hours ahead.
    const auto at = later ? kovanta::local_stamp(c.now + minutes(between(c, 1, 48 * 60))) : "";
    c.note = "approve " + m.subject + (later ? " for " + at : " now");
    const auto got =
        c.system.request([&](kovanta::Ctx& ctx) { kovanta::approve_message(ctx, m.id, at); });
    // The order of the cases is the order of the expected refusals: a message that is not a draft
    // gets the draft refusal even if its company is blocked too.
    if (m.stage != Stage::kDraft) {
        expect_refusal(c, got, 409, "承認できるのは下書きのメールのみです");
    } else if (c.model.company_blocked(c.model.companies[m.company])) {
        expect_refusal(c, got, 409, "営業お断り表記または配信停止のため送信できません");
    } else {
        expect_refusal(c, got, 0, "");
        m.stage = Stage::kScheduled;
        m.scheduled_at = at;  // empty: the wall clock, which lies before the simulated one
    }
}
void approve_now(OpContext& c) { approve(c, false); }
void approve_later(OpContext& c) { approve(c, true); }

void edit(OpContext& c) {
    const auto i = some_message(c, Stage::kDraft);
    if (!i) return;
    auto& m = c.model.messages[*i];
    const auto version = std::to_string(between(c, 1, 1'000'000));
    // "（No.7）" becomes "（No.7・改42）", and a second edit gives "（No.7・改42・改99）". The number stays in
    // front, so subjects remain unique while they grow longer with each edit.
    const auto subject = m.subject.substr(0, m.subject.find("）")) + "・改" + version + "）";
    const auto body = m.body + "\n追記 " + version;
    c.note = "edit " + m.subject;
    const auto got = c.system.request(
        [&](kovanta::Ctx& ctx) { kovanta::edit_message(ctx, m.id, subject, body); });
    // A refused edit must leave the model's text alone, or the mail sent later would no longer
    // match its message.
    if (m.stage != Stage::kDraft) {
        expect_refusal(c, got, 409, "下書き以外は編集できません");
        return;
    }
    expect_refusal(c, got, 0, "");
    m.subject = subject;
    m.body = body;
}

void cancel(OpContext& c) {
    const auto i = some_message(c, Stage::kScheduled);
    if (!i) return;
    auto& m = c.model.messages[*i];
    c.note = "cancel " + m.subject;
    const auto got =
        c.system.request([&](kovanta::Ctx& ctx) { kovanta::cancel_message(ctx, m.id); });
    if (m.stage != Stage::kScheduled) {
        expect_refusal(c, got, 409, "送信予約のメールのみ取り消せます");
        return;
    }
    expect_refusal(c, got, 0, "");
    // Back to a draft, so it may be edited or approved again; until then a captured mail for it is
    // a finding.
    m.stage = Stage::kDraft;
    m.scheduled_at.clear();
}

void suppress(OpContext& c, const std::string& kind, const std::string& value) {
    c.note = "suppress " + kind + " " + value;
    const auto got = c.system.request(
        [&](kovanta::Ctx& ctx) { kovanta::add_suppression(ctx, kind, value, "手動登録"); });
    // Success is expected for a value that is already listed as well.
    expect_refusal(c, got, 0, "");
    // The request carried the value in whatever case was drawn, while the model keeps it lowered.
    // The two agree only if the system ignores case as well. Company names are kept exactly as
    // given.
    if (kind == "メールアドレス") c.model.suppressed_addresses.insert(ascii_lower(value));
    if (kind == "ドメイン") c.model.suppressed_domains.insert(ascii_lower(value));
    if (kind == "企業") c.model.suppressed_names.insert(value);
    if (kind == "電話番号") c.model.suppressed_phones.insert(value);
}

void suppress_address(OpContext& c) {
    if (c.model.messages.empty()) return;
    // The dereference relies on the check above: some_message finds something whenever the model
    // holds a message.
    const auto& m = c.model.messages[*some_message(c, Stage::kScheduled)];
    const auto& company = c.model.companies[m.company];
    suppress(c, "メールアドレス", some_case(c, chance(c, 70) ? m.to : one_of(c, company.emails)));
}
void suppress_domain(OpContext& c) {
    const auto i = company_with_waiting_mail(c);
    if (!i) return;
    const auto& company = c.model.companies[*i];
    const auto source =
        company.url.empty() || chance(c, 50) ? one_of(c, company.emails) : company.url;
    suppress(c, "ドメイン", some_case(c, domain_part(source)));
}
void suppress_company(OpContext& c) {
    if (const auto i = company_with_waiting_mail(c))
        suppress(c, "企業", c.model.companies[*i].name);
}
void suppress_phone(OpContext& c) {
    const auto i = some_company(c);
    if (!i) return;
    const auto& phones = c.model.companies[*i].phones;
    // The fallback is the lowest number new_company can give out, so it may still belong to
    // another company.
    suppress(c, "電話番号", phones.empty() ? "06-6000-1000" : one_of(c, phones));
}

void unsubscribe_company(OpContext& c) {
    const auto i = company_with_waiting_mail(c);
    if (!i) return;
    auto& company = c.model.companies[*i];
    // The id is part of the note because names repeat.
    c.note = "unsubscribe " + company.name + " (" + company.id + ")";
    kovanta::CompanyPatch patch;
    patch.unsubscribed = true;
    const auto got = c.system.request(
        [&](kovanta::Ctx& ctx) { kovanta::patch_company(ctx, company.id, patch); });
    expect_refusal(c, got, 0, "");
    // The flag also lists the company by name, which covers every company of that name.
    if (!company.unsubscribed) c.model.suppressed_names.insert(company.name);
    company.unsubscribed = true;
}

// What a re-analysis stores when the company's site now says it takes no sales mail.
void refusal_notice(OpContext& c) {
    const auto i = company_with_waiting_mail(c);
    if (!i) return;
    auto& company = c.model.companies[*i];
    c.note = "sales-refusal notice on " + company.name + " (" + company.id + ")";
    c.system.write([&](kovanta::db::UnitOfWork& uow) {
        auto row = *kovanta::db::find_company(uow.db(), c.system.tenant_id(), company.id);
        row.sales_refusal = "営業目的のご連絡はご遠慮ください";
        kovanta::db::update_company_columns(uow.db(), row,
                                            {kovanta::db::CompanyColumn::kSalesRefusal});
    });
    // Unlike unsubscribing, this blocks the one company and not others of the same name.
    company.refused = true;
}

// A permanent bounce of an address the system sent to, as the bounce reader hands it over.
void bounce(OpContext& c) {
    std::vector<std::size_t> sent;
    for (const auto& capture : c.model.captures) {
        // Mails that already bounced are left out, so the chosen address has at least one mail
        // that can still fail.
        if (c.model.messages[capture.message].stage == Stage::kSent)
            sent.push_back(capture.message);
    }
    if (sent.empty()) {
        c.note = "nothing sent yet";
        return;
    }
    // Reports often come back within minutes: half of them are for one of the latest mails.
    const auto recent = sent.size() > 5 && chance(c, 50)
                            ? std::vector<std::size_t>(sent.end() - 5, sent.end())
                            : sent;
    const auto address = ascii_lower(c.model.messages[one_of(c, recent)].to);
    // The newest mail still 送信済み to the address fails; mails of the same minute are equal.
    std::string newest;
    // This has to be worked out before the loop below moves a message to kBounced. The empty
    // starting value sorts before any stamp.
    for (const auto& capture : c.model.captures) {
        const auto& m = c.model.messages[capture.message];
        if (m.stage == Stage::kSent && ascii_lower(m.to) == address) {
            newest = std::max(newest, kovanta::local_stamp(capture.at));
        }
    }
    c.note = "bounce of " + address;
    c.system.write([&](kovanta::db::UnitOfWork& uow) {
        kovanta::bounces::apply_bounces(uow, c.system.tenant_id(),
                                        {{address, "5.1.1", "550 5.1.1 User unknown"}});
        kovanta::breaker::check_bounces(uow, c.system.tenant_id(),
                                        c.now);  // as the inbox pass does
    });
    // The bounce is expected to put the address on the suppression list, so later mails to it
    // count as blocked.
    c.model.suppressed_addresses.insert(address);
    const auto stored = c.system.messages();
    int failed = 0;
    for (const auto& capture : c.model.captures) {
        auto& m = c.model.messages[capture.message];
        // Looks for sent mails whose stored status has turned to 失敗. With mails to one address at
        // 10:00 and 10:05, only the later one may have changed.
        if (m.stage != Stage::kSent || stored.at(m.id).status != "失敗") continue;
        ++failed;
        c.model.count_check();
        if (ascii_lower(m.to) != address || kovanta::local_stamp(capture.at) != newest) {
            c.model.fail(c.note + " failed " + m.subject + " to " + m.to);
        }
        // Set here so that reconcile finds the stage it expects; the change is not one it would
        // accept by itself.
        m.stage = Stage::kBounced;
    }
    c.model.count_check();
    // Exactly one mail must fail: none means the report was lost, two or more that it spread to
    // older mails.
    if (failed != 1) c.model.fail(c.note + " failed " + std::to_string(failed) + " sent mails");
}

void change_rules(OpContext& c) {
    ModelRules r;
    r.weekdays_only = chance(c, 70);
    r.start_hour = between(c, 0, 12);
    // The end lies at least one hour after the start, so the window is never empty.
    r.end_hour = between(c, r.start_hour + 1, 24);
    r.per_hour = between(c, 1, 12);
    r.per_day = between(c, 1, 60);
    const long long pauses[] = {0, 30, 60, 120, 300, 900};
    // The two pauses are drawn separately, so the minimum can exceed the maximum, as with 900 and
    // 0; saving is still expected to succeed.
    r.min_interval_sec = pauses[between(c, 0, 5)];
    r.max_interval_sec = pauses[between(c, 0, 5)];
    c.note = "rules " + std::string(r.weekdays_only ? "平日 " : "毎日 ") +
             std::to_string(r.start_hour) + "-" + std::to_string(r.end_hour) + " " +
             std::to_string(r.per_hour) + "/h " + std::to_string(r.per_day) + "/d pause " +
             std::to_string(r.min_interval_sec) + "-" + std::to_string(r.max_interval_sec) + "s";
    expect_refusal(c, store_rules(c.system, r), 0, "");
    // The model takes the rules over after the save, and from then on judges earlier captures by
    // the new limits too.
    c.model.rules = r;
}

void change_sender(OpContext& c) {
    // Starts from the default details each time, so a field cleared by an earlier change can come
    // back. With all three cleared, the expected footer holds just the name and the unsubscribe
    // text.
    ModelSender s;
    if (chance(c, 30)) s.address.clear();
    if (chance(c, 30)) s.phone.clear();
    if (chance(c, 30)) s.email.clear();
    if (chance(c, 30)) s.name = "合同会社サンプル" + std::to_string(between(c, 1, 9));
    c.note = "sender " + s.name + " / " + s.address + " / " + s.phone + " / " + s.email;
    expect_refusal(c, store_sender(c.system, s), 0, "");
    c.model.sender = s;
}
void move_clock(OpContext& c, kovanta::LocalMoment to) {
    c.note = "clock " + kovanta::local_stamp(c.now) + " → " + kovanta::local_stamp(to);
    // The one place in these operations that sets the simulated time; its callers all pass a later
    // moment.
    c.now = to;
}
void minutes_pass(OpContext& c) { move_clock(c, c.now + minutes(between(c, 1, 10))); }
void hours_pass(OpContext& c) {
    move_clock(c, c.now + hours(between(c, 1, 5)) + minutes(between(c, 0, 59)));
}
void next_morning(OpContext& c) {
    // Lands between 06:00 and 10:59 on the next day, so it can fall before or after the window
    // opens.
    move_clock(
        c, floor<days>(c.now) + days(1) + hours(between(c, 6, 10)) + minutes(between(c, 0, 59)));
}
void weekend(OpContext& c) {
    const auto today = floor<days>(c.now);
    const auto to_saturday = (Saturday - weekday{today}).count();
    // From a Wednesday, Saturday is 3 days off; on a Saturday the difference is 0 and becomes 7,
    // so the clock cannot go back. The extra 0 or 1 day chooses between Saturday and Sunday.
    move_clock(c, today + days(to_saturday == 0 ? 7 : to_saturday) + days(between(c, 0, 1)) +
                      hours(between(c, 8, 17)));
}
// Late evening, past any window but one that runs to midnight.
void evening(OpContext& c) {
    const auto today = floor<days>(c.now);
    auto to = today + hours(between(c, 18, 23)) + minutes(between(c, 0, 59));
    // If it is 22:10 and 19:30 is drawn, the clock goes to 19:30 tomorrow.
    if (to <= c.now) to += days(1);
    move_clock(c, to);
}

// The user presses 送信を再開 on the e-mail page.
void resume_sending(OpContext& c) {
    bool resumed = false;
    c.system.write([&](kovanta::db::UnitOfWork& uow) {
        // The model's paused flag is not touched here, because a send pass or a kill reads it
        // afresh from the system.
        resumed = kovanta::breaker::resume(uow, c.system.tenant_id(), "property", c.now);
    });
    c.note = resumed ? "sending resumed" : "sending was not paused";
}

void cycle(OpContext& c) {
    c.note = "send pass at " + kovanta::local_stamp(c.now);
    // The hold and the prediction are taken before the pass runs, since the pass may change the
    // stored state they depend on.
    c.model.paused = c.system.paused();
    c.must_act = c.model.send_due(c.now);
    c.system.cycle(c.now);
    // Lets reconcile accept, and then require, that earlier cut-off sends have ended.
    c.worker_ran = true;
    c.may_capture = true;
}

void restart(OpContext& c) {
    c.note = "restart";
    c.system.restart();
    // With the pause forgotten, a due message may be expected to go out on the very next pass.
    c.model.next_send.reset();
}

void kill_during_send(OpContext& c) {
    c.note = "SIGKILL during a send at " + kovanta::local_stamp(c.now);
    c.model.paused = c.system.paused();
    c.worker_ran = true;
    const auto id = c.system.kill_during_send(c.now);
    // Cleared before the early return, because the pause is lost even when no send was caught in
    // progress.
    c.model.next_send.reset();
    if (!id) return;
    // The index is handed on in the context and not added to cut_off_pending here.
    c.cut_off = c.model.message_index(*id);
    c.note += " cut off " + *id;
    c.model.count_check();
    // An id the model does not know is reported the same way as a message in the wrong stage.
    if (!c.cut_off || c.model.messages[*c.cut_off].stage != Stage::kScheduled) {
        c.model.fail(c.note + ": the cut-off send was not a message waiting to be sent");
    }
}

}  // namespace

// Has to succeed before the operations run: the model's checks assume that the system holds the
// same rules and sender details. A refusal throws, as findings from such a run would mean nothing.
void set_up_tenant(OutreachSystem& system, const OutreachModel& model) {
    if (store_rules(system, model.rules).status || store_sender(system, model.sender).status) {
        throw std::runtime_error("the tenant's rules or sender details were refused");
    }
}

const std::vector<WeightedOp>& outreach_ops() {
    // The weights add up to 284. Picked in proportion, a send pass comes up in about 32 percent of
    // steps and a short wait in about 28, so mail keeps flowing between the rarer stops, bounces
    // and restarts.
    static const std::vector<WeightedOp> ops = {
        {30, "draft", draft},
        {30, "approve now", approve_now},
        {10, "approve for later", approve_later},
        {8, "edit", edit},
        {6, "cancel", cancel},
        {4, "suppress address", suppress_address},
        {1, "suppress domain", suppress_domain},
        {1, "suppress company", suppress_company},
        {2, "suppress phone", suppress_phone},
        {1, "unsubscribe company", unsubscribe_company},
        {2, "sales-refusal notice", refusal_notice},
        {3, "bounce", bounce},
        {3, "rules", change_rules},
        {1, "sender details", change_sender},
        {80, "minutes pass", minutes_pass},
        {2, "hours pass", hours_pass},
        {2, "next morning", next_morning},
        {1, "weekend", weekend},
        {1, "evening", evening},
        {90, "send pass", cycle},
        {3, "restart", restart},
        {1, "SIGKILL during a send", kill_during_send},
        {2, "resume sending", resume_sending},
    };
    return ops;
}

}  // namespace itest::property
