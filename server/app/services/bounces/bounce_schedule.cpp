/*
 * Picks the tenants whose mailboxes are due for a bounce check and runs the checks one after
 * another. Each cycle lists tenants with sent mail, loads each one afresh, drops those that are
 * gone, suspended or not on SMTP, and skips those checked too recently. The last-check map lives
 * in memory for as long as the step returned by make_bounce_step.
 */
#include "app/services/bounces/bounce_schedule.hpp"

#include <SQLiteCpp/Statement.h>

#include <memory>

#include "app/db/records/account.hpp"
#include "app/services/bounces/bounce_check.hpp"

namespace kovanta::bounces {

namespace {

// The ids are copied out so that the statement is finished before the caller's loop commits.
std::vector<std::string> tenants_with_sent_mail(SQLite::Database& db) {
    SQLite::Statement q(db,
                        "SELECT id FROM tenants t WHERE EXISTS (SELECT 1 FROM messages m "
                        "WHERE m.tenant_id = t.id AND m.status = '送信済み') ORDER BY id");
    std::vector<std::string> ids;
    while (q.executeStep()) ids.push_back(q.getColumn(0).getString());
    return ids;
}

// SMTP is the default: options that are no object, or a "sendVia" that is absent or no string,
// count as SMTP.
bool sends_through_smtp(const db::Tenant& tenant) {
    if (!tenant.options.is_object()) return true;
    const auto via = tenant.options.find("sendVia");
    return via == tenant.options.end() || !via->is_string() || via->get<std::string>() == "smtp";
}

}  // namespace

BounceSchedule::BounceSchedule(bool dry_run, const SecretBox& secrets, mail::ImapFactory open)
    : dry_run_(dry_run), secrets_(secrets), open_(std::move(open)) {}

void BounceSchedule::process_bounce_checks(db::UnitOfWork& uow, std::optional<LocalMoment> given) {
    if (dry_run_) return;
    const LocalMoment now = given.value_or(local_now());
    const auto tenants = tenants_with_sent_mail(uow.db());
    for (const auto& tenant_id : tenants) {
        const auto tenant = db::find_tenant(uow.db(), tenant_id);
        if (!tenant || tenant->suspended || !sends_through_smtp(*tenant)) continue;
        const auto last = last_check_.find(tenant_id);
        // After a check at 10:00, a cycle at 10:14 is skipped and one at 10:15 runs.
        if (last != last_check_.end() && now - last->second < kCheckSpacing) continue;
        // Recorded before the check, so a tenant whose check throws also waits out the spacing.
        last_check_[tenant_id] = now;
        uow.commit();
        check_tenant(uow, secrets_, tenant_id, open_, now);
    }
    uow.commit();
}

std::function<void(db::UnitOfWork&)> make_bounce_step(bool dry_run, const SecretBox& secrets,
                                                      mail::ImapFactory open) {
    // Copies of a std::function share this one schedule, and with it the last-check times.
    auto schedule = std::make_shared<BounceSchedule>(dry_run, secrets, std::move(open));
    return [schedule](db::UnitOfWork& uow) { schedule->process_bounce_checks(uow); };
}

}  // namespace kovanta::bounces
