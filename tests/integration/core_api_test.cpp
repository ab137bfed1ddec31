// The daily record work over HTTP: companies, calls, notes, contacts, drafts and the
// do-not-contact list, each refusal leaving the database unchanged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/api_fixture.hpp"

namespace itest {
namespace {

using nlohmann::json;

// Requests go to the server through send() or server_, while seed_ works on the database file
// itself, so a test can check the stored rows as well as the answer it received.
class CoreApiTest : public ApiTest<> {
  protected:
    // A fingerprint of every table that a refused request must leave unchanged.
    std::string state() {
        // In SQL a NULL operand makes the whole || chain NULL, and group_concat skips NULL values
        // and returns NULL over no rows. The fingerprint therefore needs at least one company and
        // one message to mean anything. Activities, suppressions, contacts and call logs are only
        // counted, so an edit in place there would not show.
        return seed_->text(
            "SELECT (SELECT group_concat(id || status || owner || tags || call_ng || phones || "
            "next_call_at || last_contact_at || sales_refusal || unsubscribed, ';') FROM "
            "companies) "
            "|| '|' || (SELECT count(*) FROM activities) || '|' || (SELECT count(*) FROM "
            "suppressions) || '|' || (SELECT count(*) FROM contacts) || '|' || (SELECT "
            "group_concat(status || subject, ';') FROM messages) || '|' || (SELECT count(*) FROM "
            "call_logs)");
    }
};

// The interface reloads the snapshot every few seconds while a job runs: while nothing was
// committed it answers 304 to the tag it gave, and any commit (here straight into the file, as the
// worker's connection does) gives a new tag and the new rows.
TEST_F(CoreApiTest, SnapshotTagFollowsCommits) {
    auto client = server_->client();
    std::string tag;
    int status = 0;
    // If the minute turns between the two requests, the second answers 200 with a new tag. One
    // more attempt covers that, and a 304 ends the loop at once.
    for (int attempt = 0; attempt < 2 && status != 304; ++attempt) {  // the minute may turn
        const auto first = client->Get("/api/bootstrap");
        ASSERT_TRUE(first);
        ASSERT_EQ(first->status, 200);
        tag = first->get_header_value("ETag");
        ASSERT_FALSE(tag.empty());
        const auto same = client->Get("/api/bootstrap", {{"If-None-Match", tag}});
        ASSERT_TRUE(same);
        status = same->status;
        if (status == 304) {
            EXPECT_TRUE(same->body.empty());
        }
    }
    // Checked after the loop so that a single miss is forgiven but two in a row are not.
    EXPECT_EQ(status, 304);

    seed_->company("タグ確認株式会社");
    // The tag is the one from the last attempt, so the server is asked about the state just before
    // the new company. A turned minute could also change the tag, which is why the body is
    // searched for the name too.
    const auto changed = client->Get("/api/bootstrap", {{"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), tag);
    EXPECT_NE(changed->body.find("タグ確認株式会社"), std::string::npos);
}

TEST_F(CoreApiTest, RefusalsStoreNothing) {
    // The last argument marks the company as refusing sales. That lets the approve and form-sent
    // cases for its drafts get past the status check and fail on the refusal instead.
    const auto company = seed_->company("株式会社拒否テスト", R"(["078-000-0000"])", "[]", "",
                                        "未着手", "営業お断り");
    const auto form = seed_->message(company, "form", "下書き");
    const auto draft = seed_->message(company, "email", "下書き");
    // This mail belongs to a second company without a refusal, so its 409 answers come from its
    // status (送信予約) alone.
    const auto scheduled = seed_->message(seed_->company("株式会社予約"), "email", "送信予約");
    // Each row is one request with its expected status and exact message. Messages are compared
    // word for word, so changing a text on the server means changing it here.
    const struct {
        std::string method, path;
        json body;
        int status;
        std::string detail;  // empty: a 422 list
    } cases[] = {
        {"PATCH",
         "/api/companies/" + company,
         {{"status", "保留"}, {"owner", "山田"}},
         400,
         "不正なステータスです"},
        {"PATCH",
         "/api/companies/" + company,
         {{"clearSalesRefusal", true}},
         400,
         "警告を解除する理由を入力してください"},
        {"PATCH", "/api/companies/nope", {{"owner", "山田"}}, 404, "企業が見つかりません"},
        {"PATCH", "/api/companies/" + company, {{"tags", "a"}}, 422, ""},
        {"POST",
         "/api/companies/bulk",
         {{"ids", {company, "nope"}}, {"owner", "山田"}},
         404,
         "企業が見つかりません"},
        {"POST", "/api/companies/" + company + "/calls", {{"note", "x"}}, 422, ""},
        {"POST",
         "/api/companies/" + company + "/contacts",
         {{"note", "メモだけ"}},
         400,
         "氏名・電話番号・メールアドレスのいずれかを入力してください"},
        {"POST",
         "/api/companies/" + company + "/contacts",
         {{"email", "a@localhost"}},
         400,
         "メールアドレスの形式が正しくありません"},
        {"POST",
         "/api/companies/" + company + "/contacts",
         {{"email", "a b@example.jp"}},
         400,
         "メールアドレスの形式が正しくありません"},
        {"POST",
         "/api/companies/" + company + "/contacts",
         {{"name", "山田"}, {"department", std::string(101, 'x')}},
         400,
         "入力が長すぎます（100文字まで）"},
        {"PUT", "/api/contacts/nope", {{"name", "山田"}}, 404, "連絡先が見つかりません"},
        {"PATCH",
         "/api/messages/" + scheduled,
         {{"subject", "s"}, {"body", "b"}},
         409,
         "下書き以外は編集できません"},
        {"PATCH", "/api/messages/" + draft, {{"subject", "s"}}, 422, ""},
        {"POST",
         "/api/messages/" + form + "/approve",
         {{"scheduledAt", ""}},
         409,
         "承認できるのは下書きのメールのみです"},
        {"POST",
         "/api/messages/" + scheduled + "/approve",
         {{"scheduledAt", ""}},
         409,
         "承認できるのは下書きのメールのみです"},
        {"POST",
         "/api/messages/" + draft + "/approve",
         {{"scheduledAt", ""}},
         409,
         "営業お断り表記または配信停止のため送信できません"},
        {"POST", "/api/messages/" + draft + "/cancel", {}, 409, "送信予約のメールのみ取り消せます"},
        {"POST",
         "/api/messages/" + draft + "/form-sent",
         {},
         409,
         "未送信のフォーム文のみ記録できます"},
        {"POST",
         "/api/messages/" + form + "/form-sent",
         {},
         409,
         "営業お断り表記または配信停止のため送信できません"},
        {"POST", "/api/messages/nope/cancel", {}, 404, "文面が見つかりません"},
        {"POST",
         "/api/suppressions",
         {{"kind", "ドメイン"}, {"value", "  "}, {"reason", "手動登録"}},
         400,
         "対象を入力してください"},
        {"POST",
         "/api/suppressions",
         {{"kind", "住所"}, {"value", "x"}, {"reason", "手動登録"}},
         422,
         ""},
        {"DELETE", "/api/suppressions/nope", {}, 404, "見つかりません"},
    };
    // Taken once, after all the seeding, and never refreshed. If one case stores something, the
    // cases after it fail as well, so the first failure reported is the one to look at.
    const auto before = state();
    for (const auto& c : cases) {
        const auto answer = send(c.method, c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path << " " << c.body;
        // Refusals by the application carry one string in detail, while a body of the wrong shape
        // gets a 422 whose detail is an array. Its content is not compared.
        if (c.detail.empty()) {
            EXPECT_TRUE(answer.body["detail"].is_array()) << c.path;
        } else {
            EXPECT_EQ(answer.body["detail"], c.detail)
                << c.method << " " << c.path << " " << c.body;
        }
        EXPECT_EQ(state(), before) << c.method << " " << c.path << " " << c.body;
    }
    // A body that is not JSON at all.
    auto res =
        server_->client()->Post("/api/companies/" + company + "/notes", "{", "application/json");
    // The raw client is used because send() is given a json value and could not carry a broken
    // body. The lone brace must end in the same 422 as a wrong field type.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);
}

TEST_F(CoreApiTest, CompanyChanges) {
    const auto id = seed_->company("株式会社変更", "[]", "[]", "", "アプローチ中", "営業お断り");
    // The status sent equals the stored one, while owner and tags are new. The request succeeds,
    // but only the real changes may appear in the history.
    auto a = send("PATCH", "/api/companies/" + id,
                  {{"status", "アプローチ中"}, {"owner", "佐藤"}, {"tags", {"重要"}}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["owner"], "佐藤");
    EXPECT_EQ(a.body["tags"], json::array({"重要"}));
    EXPECT_EQ(a.body["contacts"], json::array());
    // Sending アプローチ中 to a company already in that status must not log a status change, or each
    // save of an unchanged form would add a row.
    EXPECT_EQ(
        seed_->count(
            "SELECT count(*) FROM activities WHERE company_id = ? AND type = 'ステータス変更'", id),
        0);
    EXPECT_EQ(
        seed_->text("SELECT detail FROM activities WHERE company_id = ? AND type = '担当変更'", id),
        "担当者を 佐藤 に変更");

    // With a reason the refusal is cleared, whereas the same flag without one is a 400 in the
    // refusal table. Setting unsubscribed in the same request also enters the company's name in
    // the do-not-contact list.
    a = send("PATCH", "/api/companies/" + id,
             {{"clearSalesRefusal", true}, {"reason", "先方了承"}, {"unsubscribed", true}});
    EXPECT_EQ(a.body["salesRefusal"], "");
    EXPECT_EQ(a.body["unsubscribed"], true);
    EXPECT_EQ(
        seed_->count(
            "SELECT count(*) FROM suppressions WHERE kind = '企業' AND value = '株式会社変更'"),
        1);

    // Unsubscribing again through the flag leaves the entry, and approval stays blocked.
    a = send("PATCH", "/api/companies/" + id, {{"unsubscribed", false}});
    EXPECT_EQ(a.body["unsubscribed"], false);
    // The refusal text was cleared above and the flag is now false, so the 409 for this fresh
    // draft shows that the entry in the list blocks approval by itself.
    const auto draft = seed_->message(id, "email", "下書き");
    EXPECT_EQ(send("POST", "/api/messages/" + draft + "/approve", {{"scheduledAt", ""}}).status,
              409);

    const auto other = seed_->company("株式会社一括");
    // The id of the second company is given twice on purpose: updated counts the ids as sent, so
    // two companies give 3.
    a = send("POST", "/api/companies/bulk",
             {{"ids", {id, other, other}}, {"status", "保留"}, {"owner", "鈴木"}});
    EXPECT_EQ(a.body["updated"], 3);
    // 保留 is not a valid status. A single PATCH refuses it with 400, but the bulk request leaves
    // the status at 未着手 and still applies the owner, giving 未着手 followed by 鈴木.
    EXPECT_EQ(seed_->text("SELECT status || owner FROM companies WHERE id = ?", other),
              "未着手鈴木");
    // A valid status is applied, and its history line shows old → new with the suffix （一括変更）,
    // which marks it as part of a bulk change.
    a = send("POST", "/api/companies/bulk", {{"ids", {other}}, {"status", "受注"}});
    EXPECT_EQ(seed_->text(
                  "SELECT detail FROM activities WHERE company_id = ? AND type = 'ステータス変更'",
                  other),
              "未着手 → 受注（一括変更）");
}

TEST_F(CoreApiTest, CallsMoveStatusAndSetWarnings) {
    const auto id = seed_->company("株式会社架電", R"(["078-111-2222"])");
    // No phone is sent, so the answer and the history must fall back to the number stored with the
    // company.
    auto a = send("POST", "/api/companies/" + id + "/calls",
                  {{"result", "不在"}, {"note", "折り返し待ち"}, {"nextAt", "2026-05-20T10:00"}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["phone"], "078-111-2222");
    // The history line is put together from number, result, next call and note. The next call
    // 2026-05-20T10:00 is shortened to 05/20 10:00, without the year.
    EXPECT_EQ(
        seed_->text("SELECT detail FROM activities WHERE company_id = ? AND type = '架電'", id),
        "078-111-2222 → 不在。次回 05/20 10:00（折り返し待ち）");
    // One unanswered call is enough to move a new company to アプローチ中, and the next call is stored
    // exactly as it was sent.
    EXPECT_EQ(seed_->text("SELECT status || next_call_at FROM companies WHERE id = ?", id),
              "アプローチ中2026-05-20T10:00");

    // The status is set straight in the database to start from 受注. An appointment then moves even
    // such a company to 商談中, and because the call names no next time, the earlier one is cleared,
    // which leaves nothing after the bar.
    seed_->exec("UPDATE companies SET status = '受注' WHERE id = ?", id);
    send("POST", "/api/companies/" + id + "/calls", {{"result", "アポ獲得"}});
    EXPECT_EQ(seed_->text("SELECT status || '|' || next_call_at FROM companies WHERE id = ?", id),
              "商談中|");

    // A company without a number can still be marked as not to be called. The flag is set on the
    // company, but no entry with an empty number may reach the do-not-contact list.
    const auto silent = seed_->company("株式会社番号なし");
    send("POST", "/api/companies/" + silent + "/calls", {{"result", "NG（以後架電しない）"}});
    EXPECT_EQ(seed_->count("SELECT call_ng FROM companies WHERE id = ?", silent), 1);
    EXPECT_EQ(
        seed_->count("SELECT count(*) FROM suppressions WHERE kind = '電話番号' AND value = ''"),
        0);
    // The short result NG counts as a refusal too. Here a number is known, so it is entered in the
    // list, again without the request naming it.
    send("POST", "/api/companies/" + id + "/calls", {{"result", "NG"}});
    EXPECT_EQ(
        seed_->count(
            "SELECT count(*) FROM suppressions WHERE kind = '電話番号' AND value = '078-111-2222'"),
        1);

    // An empty note is accepted, unlike a call without a result, which is a 422.
    a = send("POST", "/api/companies/" + id + "/notes", {{"detail", ""}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["type"], "メモ");
}

TEST_F(CoreApiTest, ContactsLeaveNoPersonalTrace) {
    const auto id = seed_->company("株式会社連絡先");
    // The spaces around the name are removed and the one between family and given name stays.
    auto a = send("POST", "/api/companies/" + id + "/contacts",
                  {{"name", "  山田 太郎 "},
                   {"department", "営業部"},
                   {"title", "部長"},
                   {"email", "yamada@example.co.jp"}});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["name"], "山田 太郎");
    const std::string contact = a.body["id"];
    // PUT replaces the whole contact: fields left out become empty, so department is now "". A
    // phone number alone satisfies the rule that a name, phone or address is needed.
    a = send("PUT", "/api/contacts/" + contact, {{"phone", "090-0000-0000"}});
    EXPECT_EQ(a.body["department"], "");
    a = send("DELETE", "/api/contacts/" + contact);
    EXPECT_EQ(a.body, (json{{"deleted", contact}}));
    // The history names a contact by department and title, here 営業部 部長. After the PUT emptied
    // both, the general word 担当者 stands in. The inner query sorts by rowid so that group_concat
    // joins the three lines in the order they were written.
    EXPECT_EQ(seed_->text("SELECT group_concat(detail, '/') FROM (SELECT detail FROM activities "
                          "WHERE company_id = ? AND type = '連絡先' ORDER BY rowid)",
                          id),
              "連絡先を追加（営業部 部長）/連絡先を編集（担当者）/連絡先を削除（担当者）");
    // Looks through the history of all companies, so neither the name from the first request nor
    // the number from the second may have been written anywhere in it.
    EXPECT_EQ(seed_->count("SELECT count(*) FROM activities WHERE detail LIKE '%山田%' OR detail "
                           "LIKE '%090-0000%'"),
              0);
    EXPECT_EQ(seed_->count("SELECT count(*) FROM contacts WHERE id = ?", contact), 0);
}

TEST_F(CoreApiTest, DraftsApprovalAndForms) {
    const auto id = seed_->company("株式会社文面");
    const auto draft = seed_->message(id, "email", "下書き");
    auto a = send("PATCH", "/api/messages/" + draft,
                  {{"subject", "新しい件名"}, {"body", "新しい本文"}});
    EXPECT_EQ(a.body["subject"], "新しい件名");
    // An empty scheduledAt is allowed and leaves the time to the server. The answer then holds a
    // time to the minute, such as 2026-05-20T10:00, which is 16 characters.
    a = send("POST", "/api/messages/" + draft + "/approve", {{"scheduledAt", ""}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["status"], "送信予約");
    EXPECT_EQ(a.body["approvedBy"], "担当者");
    EXPECT_EQ(a.body["scheduledAt"].get<std::string>().size(), 16u);
    // Cancelling makes the mail an editable draft again and clears its time, but who approved it
    // stays on record.
    a = send("POST", "/api/messages/" + draft + "/cancel");
    EXPECT_EQ(a.body["status"], "下書き");
    EXPECT_EQ(a.body["scheduledAt"], "");
    EXPECT_EQ(a.body["approvedBy"], "担当者");

    // The fourth argument is the address of the contact form, which has to come back in the
    // history line below.
    const auto form = seed_->message(id, "form", "下書き", "https://example.jp/contact");
    a = send("POST", "/api/messages/" + form + "/form-sent", json::object());
    EXPECT_EQ(a.body["status"], "送信済み");
    EXPECT_EQ(seed_->text("SELECT status FROM companies WHERE id = ?", id), "アプローチ中");
    EXPECT_EQ(
        seed_->text("SELECT detail FROM activities WHERE type = 'フォーム送信' AND company_id = ?",
                    id),
        "問い合わせフォームから送信: https://example.jp/contact");
}

TEST_F(CoreApiTest, AFailedMailGoesBackToTheQueueOnlyWhenItsFailureAllows) {
    const auto id = seed_->company("株式会社再送");
    // Stores a mail that has already failed with the given error text. That text is what decides
    // whether the mail may be sent again, so each case differs mainly in it.
    const auto failed = [&](const std::string& error, const std::string& to = "to@example.jp") {
        const auto m = seed_->message(id, "email", "失敗", to);
        seed_->exec("UPDATE messages SET error = ? WHERE id = ?", error, m);
        return m;
    };
    // The host name could not be resolved, so the fault lies in the connection and not with the
    // recipient. Resending schedules the mail, empties the old error and records the approval.
    const auto account = failed("HostNotFoundError: Could not resolve hostname");
    auto a =
        send("POST", "/api/messages/" + account + "/resend", {{"scheduledAt", "2025-12-18T09:00"}});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["status"], "送信予約");
    EXPECT_EQ(a.body["scheduledAt"], "2025-12-18T09:00");
    EXPECT_EQ(a.body["error"], "");
    EXPECT_EQ(a.body["approvedBy"], "担当者");
    EXPECT_EQ(seed_->text("SELECT detail FROM activities WHERE type = 'メール承認' AND "
                          "company_id = ? ORDER BY rowid DESC LIMIT 1",
                          id),
              "「件名」の再送を承認（送信予定 12/18 09:00）");

    const std::string only_some = "再送できるのは、接続や設定の問題で送れなかったメールのみです";
    // A timeout is a connection problem and would allow a resend. Only the recipient's address,
    // entered in the list next, stands in the way, so the expected message is the suppression one.
    const auto suppressed = failed("TimeoutError: 30秒間応答がありません", "stop@example.jp");
    // Written straight into the table, so the mail keeps the status 失敗 and its error, whatever
    // registering through the API would do to it.
    seed_->exec(
        "INSERT INTO suppressions (id, tenant_id, kind, value, reason, at, user) "
        "VALUES ('s1', ?, 'メールアドレス', 'stop@example.jp', '手動登録', '', '')",
        seed_->tenant_id());
    // Covers a returned mail, a recipient refused by the server, a sender refused by the receiving
    // side, a draft that never failed, a suppressed address and an unknown id.
    const struct {
        std::string message;
        int status;
        std::string detail;
    } refusals[] = {
        {failed("宛先に届かず返送されました（5.1.1）: user unknown"), 409, only_some},
        {failed("RefusedError: 550 5.1.1 User unknown"), 409, only_some},
        {failed("送信元が受信側に拒否されました（5.7.1）: SPF fail"), 409, only_some},
        {seed_->message(id, "email", "下書き"), 409, only_some},
        {suppressed, 409, "営業お断り表記または配信停止のため送信できません"},
        {"nope", 404, "文面が見つかりません"},
    };
    for (const auto& r : refusals) {
        // For the unknown id there is no row, and coalesce turns that into an empty string both
        // before and after. Error is read along with status because a resend that succeeds empties
        // it.
        const auto before = seed_->text(
            "SELECT coalesce((SELECT status || '|' || error FROM messages WHERE id = ?), '')",
            r.message);
        a = send("POST", "/api/messages/" + r.message + "/resend", {{"scheduledAt", ""}});
        EXPECT_EQ(a.status, r.status) << r.message;
        EXPECT_EQ(a.body["detail"], r.detail) << r.message;
        EXPECT_EQ(seed_->text("SELECT coalesce((SELECT status || '|' || error FROM messages WHERE "
                              "id = ?), '')",
                              r.message),
                  before);
    }
}

TEST_F(CoreApiTest, ASuppressionStopsScheduledMail) {
    // Address and website are written with different capitals and a www prefix, so the match
    // cannot rest on comparing the text as it stands.
    const auto id = seed_->company("株式会社停止", "[]", R"(["info@Stop-Example.jp"])",
                                   "https://www.stop-example.jp/");
    const auto first = seed_->message(id, "email", "送信予約");
    const auto second = seed_->message(id, "email", "送信予約");
    // A scheduled mail to a company on another domain is the control: the new entry must not stop
    // it.
    const auto elsewhere = seed_->message(
        seed_->company("株式会社無関係", "[]", "[]", "https://other.jp/"), "email", "送信予約");
    // The value arrives with spaces and capitals. The stored entry is trimmed and in lower case,
    // while the history keeps the user's capitals and loses only the spaces.
    auto a = send("POST", "/api/suppressions",
                  {{"kind", "ドメイン"}, {"value", " Stop-Example.JP "}, {"reason", "手動登録"}});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["value"], "stop-example.jp");
    for (const auto& m : {first, second}) {
        EXPECT_EQ(seed_->text("SELECT status || '|' || error FROM messages WHERE id = ?", m),
                  "送信停止|配信停止リストに登録されたため");
    }
    EXPECT_EQ(seed_->text("SELECT status FROM messages WHERE id = ?", elsewhere), "送信予約");
    EXPECT_EQ(
        seed_->text(
            "SELECT detail FROM activities WHERE type = '配信停止' ORDER BY rowid DESC LIMIT 1"),
        "ドメイン「Stop-Example.JP」を登録（手動登録）");

    const std::string entry = a.body["id"];
    // Removing the entry does not bring stopped mails back: the first one stays at 送信停止, so
    // nothing is sent merely because the list became shorter.
    a = send("DELETE", "/api/suppressions/" + entry);
    EXPECT_EQ(a.body, (json{{"deleted", entry}}));
    EXPECT_EQ(seed_->text("SELECT status FROM messages WHERE id = ?", first), "送信停止");
}

}  // namespace
}  // namespace itest
