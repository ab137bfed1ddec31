// A bounce check of 200 new messages (10 of them reports) in a Dovecot inbox on loopback, beside
// the floor of the same IMAP conversation alone (log in, EXAMINE, search, 200 header fetches and
// the 10 whole reports) with nothing parsed or stored.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/access/account.hpp"
#include "app/config/env_settings.hpp"
#include "app/services/bounces/bounce_check.hpp"
#include "app/testing/temp_database.hpp"
#include "support/mail_servers.hpp"

using namespace kovanta;

namespace {

constexpr int kMessages = 200;
// Must divide kMessages evenly: 200 / 10 puts a report at every 20th message, and both the mailbox
// and the floor's fetches use that step.
constexpr int kReports = 10;

// Numbers 20, 40, ... 200 become reports, ten in all, each with its own failed address (gone20,
// gone40, ...); the other 190 are ordinary mail.
std::string message(int n) {
    if (n % (kMessages / kReports) == 0) {
        return "From: MAILER-DAEMON@mx.example.jp\nSubject: Undelivered Mail Returned to Sender\n\n"
               "<gone" +
               std::to_string(n) + "@target.jp>: 550 5.1.1 User unknown\n";
    }
    return "From: someone@example.jp\nSubject: ご連絡 " + std::to_string(n) +
           "\nContent-Type: text/plain; charset=utf-8\n\n本文です。\n";
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

// Fills a mailbox, stores an encrypted account that points at the local Dovecot, then in each run
// times check_tenant and the bare IMAP conversation one after the other.
int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    itest::MailFolder folder;
    // Counting starts at 1 because IMAP numbers the messages of a new mailbox from 1; the UID
    // tests further down rely on a UID being equal to n.
    for (int n = 1; n <= kMessages; ++n) folder.deliver(message(n));
    itest::Dovecot dovecot(folder);
    ::setenv("SSL_CERT_FILE", folder.ca_file().c_str(), 1);

    testing::TempDatabase database;
    Settings settings;
    settings.secret_key = "bench-secret";
    SecretBox box = secret_box(settings);
    std::string tenant_id;
    {
        // The account is committed in a block of its own, so the units of work opened in the runs
        // can see it.
        db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
        ensure_account(uow);
        tenant_id = uow.db().execAndGet("SELECT id FROM tenants").getString();
        const nlohmann::json account = {{"host", "127.0.0.1"},
                                        {"user", itest::kMailUser},
                                        {"password", itest::kMailPassword},
                                        {"imapHost", "127.0.0.1"},
                                        {"imapPort", dovecot.port()}};
        SQLite::Statement insert(uow.db(),
                                 "INSERT INTO credentials (id, tenant_id, key, encrypted_value, "
                                 "masked, status, last_checked_at, message) VALUES ('c1', ?, "
                                 "'smtp', ?, '', '接続OK', '', '')");
        insert.bind(1, tenant_id);
        // Encrypted with the same box that check_tenant is given later; a box with another key
        // could not read the account back.
        insert.bind(2, box.encrypt(account.dump()));
        insert.exec();
        uow.commit();
    }

    std::vector<double> checks, floors;
    for (int run = 0; run < runs; ++run) {
        {
            db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
            uow.db().exec("UPDATE tenants SET options = '{}'");  // every run starts afresh
            uow.commit();
        }
        // Started after the reset is committed, so the check's time includes opening its unit of
        // work but not clearing the options.
        auto start = std::chrono::steady_clock::now();
        db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
        const auto state = bounces::check_tenant(uow, box, tenant_id);
        checks.push_back(ms_since(start));
        // Reaching UID 200 shows that the check went through the whole mailbox. A different value
        // is printed, and the run still counts.
        if (state["lastUid"] != kMessages)
            std::printf("unexpected state: %s\n", state.dump().c_str());

        start = std::chrono::steady_clock::now();
        {
            // Connecting and logging in belong to the floor, since the conversation cannot happen
            // without them.
            auto imap = mail::open_imap("127.0.0.1", dovecot.port());
            imap->login(itest::kMailUser, itest::kMailPassword);
            imap->examine_inbox();
            // PEEK fetches leave the \Seen flag unset, so reading the mail here does not change
            // the mailbox for the next run.
            for (const long long uid : imap->uid_search("ALL")) {
                imap->uid_fetch(uid, "(BODY.PEEK[HEADER.FIELDS (FROM SUBJECT CONTENT-TYPE)])");
                // The same test as in message(): UIDs 20, 40, ... 200 are the reports and are
                // fetched whole.
                if (uid % (kMessages / kReports) == 0) imap->uid_fetch(uid, "(BODY.PEEK[])");
            }
        }
        // Read after the inner block, so closing the IMAP connection is counted too.
        floors.push_back(ms_since(start));
    }
    std::sort(checks.begin(), checks.end());
    std::sort(floors.begin(), floors.end());
    const double check = checks[checks.size() / 2], floor = floors[floors.size() / 2];
    std::printf("bounce check of %d new messages (%d reports) against Dovecot: %.1f ms\n",
                kMessages, kReports, check);
    std::printf("floor (the same IMAP conversation alone): %.1f ms; ratio %.2f\n", floor,
                check / floor);
}
