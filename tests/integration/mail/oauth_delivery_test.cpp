// Sign-in with a provider from the settings screen's start to the browser's return, then approved
// e-mails sent through the Gmail and Graph doubles of kovanta-fakes.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/fakes_process.hpp"
#include "support/imap_reader.hpp"
#include "support/mail_app.hpp"
#include "support/mail_date_check.hpp"

namespace itest {
namespace {

using namespace std::chrono_literals;

// Every provider address at the fakes, and the OAuth clients the doubles expect (Microsoft's only
// when asked).
MailAppOptions provider_env(const fakes::FakesProcess& fakes, bool with_microsoft = true) {
    MailAppOptions options;
    for (const char* service :
         {"KOVANTA_GOOGLE_ACCOUNTS_URL", "KOVANTA_GOOGLE_OAUTH_URL", "KOVANTA_GOOGLE_USERINFO_URL",
          "KOVANTA_GOOGLE_API_URL", "KOVANTA_MS_LOGIN_URL", "KOVANTA_MS_GRAPH_URL"}) {
        // One base address stands in for every service; the fakes tell them apart by path.
        options.env[service] = fakes.base_url();
    }
    options.env["GOOGLE_OAUTH_CLIENT_ID"] = "test-google-client";
    options.env["GOOGLE_OAUTH_CLIENT_SECRET"] = "test-google-secret";
    options.env["MS_OAUTH_CLIENT_ID"] = "test-ms-client";
    // Just the secret is left out, while the client ID stays set. OAuthWithoutMicrosoft relies on
    // that being enough to make the provider unavailable.
    options.env["MS_OAUTH_CLIENT_SECRET"] =
        with_microsoft ? std::optional<std::string>("test-ms-secret") : std::nullopt;
    return options;
}

// Gmail's `raw`: URL-safe Base64 with padding.
std::string decode_raw(std::string text) {
    // GLib decodes the standard alphabet, so the two URL-safe characters are mapped back first:
    // "-_8=" becomes "+/8=", which decodes to the bytes FB FF.
    std::replace(text.begin(), text.end(), '-', '+');
    std::replace(text.begin(), text.end(), '_', '/');
    gsize size = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &size);
    // The size is passed because the decoded bytes are not to be read as a C string. GLib
    // allocated the buffer, so it is released with g_free after the copy.
    std::string out(reinterpret_cast<const char*>(bytes), size);
    g_free(bytes);
    return out;
}

// What a test needs from a result page. Status 0 means that no answer came. Title and text are cut
// from the HTML as they stand, so escaped characters stay escaped.
struct Page {
    int status = 0;
    std::string title;
    std::string text;
    std::string html;
};

// Returns what stands between the first `open` and the next `close`. For a heading "A" in h2 tags,
// start is 0 and end is 5, so substr(4, 1) gives "A". Without `open` the result is empty; without
// `close` it is the rest of the page, because substr limits the oversized length.
std::string between(const std::string& html, const std::string& open, const std::string& close) {
    const auto start = html.find(open);
    if (start == std::string::npos) return "";
    const auto end = html.find(close, start + open.size());
    return html.substr(start + open.size(), end - start - open.size());
}

// The browser's return to the server, without the launch token.
Page callback(MailApp& app, const std::string& path_and_query) {
    const auto answer = app.server().client(false)->Get(path_and_query);
    if (!answer) return {};
    return {answer->status, between(answer->body, "<h2>", "</h2>"),
            between(answer->body, "<p>", "</p>"), answer->body};
}

// Gives every test its own fakes, mail folder and server. A sign-in runs in three steps: start()
// asks our server for the provider's address, consent() visits it and takes the redirect, and
// callback() brings that redirect back to our server. sign_in() does all three, while tests of
// broken returns call the steps one by one.
class OAuthDelivery : public ::testing::Test {
  protected:
    explicit OAuthDelivery(bool with_microsoft = true)
        : app_(folder_, provider_env(fakes_, with_microsoft)) {}

    // GET /api/oauth/{key}/start: the answer's status and `url` (or `detail`).
    std::pair<int, std::string> start(const std::string& key) {
        const auto answer = app_.server().client()->Get("/api/oauth/" + key + "/start");
        // Status 0 cannot be mistaken for an HTTP status, so a missing answer fails the caller's
        // comparison.
        if (!answer) return {0, ""};
        const auto body = nlohmann::json::parse(answer->body);
        return {answer->status, body.value(answer->status == 200 ? "url" : "detail", "")};
    }

    // Follows the sign-in address at the provider's double; returns where the browser is sent
    // back to on our server (path and query).
    std::string consent(const std::string& sign_in_url) {
        httplib::Client provider(fakes_.base_url());
        // The client already holds the base address, so it is cut off and the path and query
        // remain. httplib does not follow redirects unless told to, which is why the 302 and its
        // Location can be read here.
        const auto answer = provider.Get(sign_in_url.substr(fakes_.base_url().size()));
        EXPECT_TRUE(answer && answer->status == 302) << (answer ? answer->body : "no answer");
        auto location = answer ? answer->get_header_value("Location") : "";
        // cpp-httplib hands header values over percent-decoded; only the scope's blanks matter.
        for (auto at = location.find(' '); at != std::string::npos; at = location.find(' ', at)) {
            // The next search starts at the same position, which now holds "%", so it moves on to
            // the next blank.
            location.replace(at, 1, "%20");
        }
        // The redirect must lead to this server's own port and an /oauth/ path. Host and port are
        // then cut off, as callback() wants just the path and query.
        const std::string ours = "http://127.0.0.1:" + std::to_string(app_.server().port());
        EXPECT_EQ(location.rfind(ours + "/oauth/", 0), 0u) << location;
        return location.substr(ours.size());
    }

    Page sign_in(const std::string& key) {
        const auto [status, url] = start(key);
        // When the start is refused, `url` holds the server's "detail", so the failure message
        // shows the reason.
        EXPECT_EQ(status, 200) << url;
        return callback(app_, consent(url));
    }

    std::string credential(const std::string& column, const std::string& key) {
        // A column name cannot be bound as a parameter, so it is joined into the statement and
        // must come from the test's own literals. The key is bound.
        return app_.seed().text("SELECT " + column + " FROM credentials WHERE key = ?", key);
    }

    // The error stored with a message, printed when a mail does not reach the expected status.
    std::string sent_error(const std::string& id) {
        return app_.seed().text("SELECT error FROM messages WHERE id = ?", id);
    }

    // The order of these members matters. They are built from top to bottom, and app_ needs the
    // address of the fakes and the folder in its constructor. They are destroyed in reverse, so
    // the server ends before what it uses.
    fakes::FakesProcess fakes_;
    MailFolder folder_;
    MailApp app_;
};

TEST_F(OAuthDelivery, GmailSignInThenAnApprovedMailLeavesThroughTheGmailApi) {
    const auto page = sign_in("gmail");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.title, "Gmailと連携しました");
    EXPECT_EQ(
        page.text,
        "user@example.com からメールを送信できるようになりました。このページを閉じて、アプリの"
        "「状態を更新」を押してください。");
    EXPECT_NE(page.html.find("<html lang=\"ja\">"), std::string::npos);
    EXPECT_EQ(credential("status", "gmail"), "接続OK");
    EXPECT_EQ(credential("masked", "gmail"), "user@example.com");
    EXPECT_EQ(credential("message", "gmail"), "Gmailと連携しました");
    // The stored value must not show a readable refresh token.
    EXPECT_EQ(credential("encrypted_value", "gmail").find("refresh-"), std::string::npos);
    // The sign-in also switches the way of sending. The mail approved below goes out through Gmail
    // without any change to the options by the test.
    EXPECT_EQ(app_.seed().text("SELECT json_extract(options, '$.sendVia') FROM tenants"), "gmail");
    EXPECT_EQ(app_.seed().count("SELECT COUNT(*) FROM activities WHERE type = '設定変更' AND "
                                "detail = 'Gmail（user@example.com）と連携し、送信方法に設定' "
                                "AND user = 'システム'"),
              1);

    const auto retest =
        app_.server().client()->Post("/api/credentials/gmail/test", "{}", "application/json");
    ASSERT_TRUE(retest);
    EXPECT_EQ(nlohmann::json::parse(retest->body)["message"], "接続OK（連携は有効です）");

    // The line with a single dot would end the data in SMTP if it were not escaped. Sent through
    // the API, it must arrive as one dot, with the text after it intact.
    const std::string body = "山田様\n\n突然のご連絡失礼いたします。\n.\n以上です。";
    const auto id = app_.approved_mail("info@target.co.jp", "【ご提案】業務効率化のご案内", body);
    ASSERT_EQ(app_.wait_status(id, 15s), "送信済み") << sent_error(id);
    const auto sent = fakes_.requests("/gmail/v1/users/me/messages/send");
    ASSERT_EQ(sent.size(), 1u);
    // Three layers are opened in turn: the recorded request body is a text holding JSON, its "raw"
    // field is Base64, and that decodes to the mail itself.
    auto mail = parse_mail(decode_raw(
        nlohmann::json::parse(sent[0]["body"].get<std::string>())["raw"].get<std::string>()));
    std::vector<std::string> names;
    for (auto name : mail.header_names) {
        // Header names are compared without regard to case or order. Since the whole list must
        // match, an extra, missing or doubled header fails the test. The cast to unsigned char is
        // needed because tolower is undefined for negative values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"content-transfer-encoding", "content-type", "date", "from",
                                        "message-id", "mime-version", "subject", "to"}));
    EXPECT_TRUE(is_rfc5322_local_date(mail.headers["date"])) << mail.headers["date"];
    EXPECT_EQ(mail.from_name, "株式会社テスト商事");
    // The sender's address is that of the account that signed in, while the display name above it
    // is the company's.
    EXPECT_EQ(mail.from_address, "user@example.com");
    EXPECT_EQ(mail.headers["to"], "info@target.co.jp");
    EXPECT_EQ(mail.subject, "【ご提案】業務効率化のご案内");
    EXPECT_EQ(mail.body, body + "\n" + kMailFooter);
}

// Microsoft hands out a new refresh token with every access token: the next mail must use it.
TEST_F(OAuthDelivery, MicrosoftSignInSendsThroughGraphAndKeepsTheRotatedToken) {
    EXPECT_EQ(sign_in("m365").title, "Microsoft 365と連携しました");
    const auto after_sign_in = credential("encrypted_value", "m365");
    const auto first = app_.approved_mail("one@target.co.jp", "件名", "一通目");
    ASSERT_EQ(app_.wait_status(first, 15s), "送信済み") << sent_error(first);
    // Shows that sending the first mail wrote the credential again. That the second mail really
    // used another token is shown below, by comparing the requests.
    EXPECT_NE(credential("encrypted_value", "m365"), after_sign_in);
    EXPECT_EQ(credential("masked", "m365"), "user@example.com");
    const auto second = app_.approved_mail("two@target.co.jp", "件名", "二通目");
    ASSERT_EQ(app_.wait_status(second, 15s), "送信済み") << sent_error(second);

    std::vector<std::string> refresh_tokens;
    // The sign-in exchanges a code at this same address. Requests without a refresh token are
    // passed over, which leaves one for each of the two mails.
    for (const auto& request : fakes_.requests("/common/oauth2/v2.0/token")) {
        const auto form = request["body"].get<std::string>();
        // The "=" matters: "grant_type=refresh_token" alone does not match. The value is cut at
        // the next "&", or at the end of the form if it comes last.
        const auto at = form.find("refresh_token=");
        if (at != std::string::npos)
            refresh_tokens.push_back(form.substr(at, form.find('&', at) - at));
    }
    ASSERT_EQ(refresh_tokens.size(), 2u);
    EXPECT_NE(refresh_tokens[0], refresh_tokens[1]);

    const auto sends = fakes_.requests("/v1.0/me/sendMail");
    ASSERT_EQ(sends.size(), 2u);
    const auto message = nlohmann::json::parse(sends[0]["body"].get<std::string>())["message"];
    EXPECT_EQ(message["toRecipients"][0]["emailAddress"]["address"], "one@target.co.jp");
    EXPECT_EQ(message["body"]["contentType"], "Text");
    EXPECT_EQ(message["body"]["content"], std::string("一通目\n") + kMailFooter);
}

TEST_F(OAuthDelivery, ReturnsThatCannotFinishASignInShowTheirPage) {
    const auto [status, gmail_url] = start("gmail");
    ASSERT_EQ(status, 200);
    const auto back = consent(gmail_url);
    const auto state_at = back.find("state=");
    // Skips the 6 characters of "state=" and takes what follows up to the next "&". The value
    // stays in the form it has in the address, so it can be put into the paths below unchanged.
    const auto state = back.substr(state_at + 6, back.find('&', state_at) - state_at - 6);
    const std::string invalid =
        "リンクの有効期限が切れたか、不正なリクエストです。アプリからもう一度お試しください。";
    // The order of the cases matters, since they share one state. It is refused for the other
    // provider and then used for a cancelled return, and neither uses it up: the genuine return
    // after them still succeeds. That success does use it up, so the last case fails. The script
    // tag checks that the provider's error text is escaped on the page.
    const struct {
        std::string path;
        std::string title;
        std::string text;
    } cases[] = {
        {"/oauth/m365/callback?code=c&state=" + state, "連携できませんでした", invalid},
        {"/oauth/gmail/callback?code=c", "連携できませんでした", invalid},
        {"/oauth/gmail/callback?code=c&state=eyJhbGciOiJub25lIn0.e30.", "連携できませんでした",
         invalid},
        {"/oauth/gmail/callback?error=access_denied&state=" + state, "Gmail連携を中止しました",
         "連携は行われませんでした（access_denied）。アプリに戻ってください。"},
        {"/oauth/m365/callback?error=%3Cscript%3E", "Microsoft 365連携を中止しました",
         "連携は行われませんでした（&lt;script&gt;）。アプリに戻ってください。"},
        {back, "Gmailと連携しました", ""},
        {back, "連携できませんでした", invalid},  // the same return once more
    };
    for (const auto& c : cases) {
        const auto page = callback(app_, c.path);
        EXPECT_EQ(page.status, 200) << c.path;
        EXPECT_EQ(page.title, c.title) << c.path;
        // An empty text means that just the title is compared.
        if (!c.text.empty()) {
            EXPECT_EQ(page.text, c.text) << c.path;
        }
    }
    // SMTP has no sign-in, so its return address does not exist, and this is a plain 404 instead
    // of a page with status 200.
    const auto unknown = app_.server().client(false)->Get("/oauth/smtp/callback?code=c");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(start("yahoo"), (std::pair<int, std::string>{404, "未対応の連携先です"}));

    // The double now grants access without a refresh token. The sign-in must be refused even
    // though the provider agreed to it.
    fakes_.set_config({{"google", {{"no_refresh_token", true}}}});
    const auto page = sign_in("gmail");
    EXPECT_EQ(page.title, "連携できませんでした");
    EXPECT_EQ(page.text,
              "リフレッシュトークンを取得できませんでした（もう一度連携してください）。"
              "アプリからもう一度お試しください。");
}

// A sign-in the provider revoked after it was made: the mail fails, nothing secret is shown.
TEST_F(OAuthDelivery, RevokedSignInFailsTheMailWithTheProvidersText) {
    sign_in("gmail");
    fakes_.reset();  // the double forgets every token it issued
    const auto id = app_.approved_mail("info@target.co.jp", "件名", "本文");
    ASSERT_EQ(app_.wait_status(id, 15s), "失敗");
    EXPECT_EQ(sent_error(id), "OAuthError: Token has been expired or revoked.");
    // The connection test meets the same refusal as the mail and passes on the provider's text
    // with the advice to sign in again.
    const auto retest =
        app_.server().client()->Post("/api/credentials/gmail/test", "{}", "application/json");
    ASSERT_TRUE(retest);
    EXPECT_EQ(nlohmann::json::parse(retest->body)["message"],
              "連携が無効です（Token has been expired or revoked.）。もう一度連携してください");
    // Joins the server's output, the stored error and the details of all activities into one text,
    // so that one search for each secret covers the three places.
    const auto everything = app_.server().process().output() + sent_error(id) +
                            app_.seed().text("SELECT group_concat(detail, ' ') FROM activities");
    EXPECT_EQ(everything.find("test-google-secret"), std::string::npos);
    EXPECT_EQ(everything.find("refresh-"), std::string::npos);
}

class OAuthWithoutMicrosoft : public OAuthDelivery {
  protected:
    // gtest creates fixtures through their default constructor, so the choice to leave Microsoft
    // out needs a class of its own.
    OAuthWithoutMicrosoft() : OAuthDelivery(false) {}
};

TEST_F(OAuthWithoutMicrosoft, OnlyTheConfiguredProviderCanBeStarted) {
    EXPECT_EQ(start("gmail").first, 200);
    EXPECT_EQ(start("m365"),
              (std::pair<int, std::string>{400,
                                           "Microsoft 365連携は現在ご利用いただけません（販売元の"
                                           "設定待ち）。SMTP をご利用ください。"}));
    const auto snapshot = app_.server().client()->Get("/api/bootstrap");
    ASSERT_TRUE(snapshot);
    // Both providers keep their entry in the list, and `available` tells them apart. Other
    // services are passed over, as this test says nothing about them.
    for (const auto& service : nlohmann::json::parse(snapshot->body)["services"]) {
        if (service["key"] == "gmail" || service["key"] == "m365") {
            EXPECT_EQ(service["available"].get<bool>(), service["key"] == "gmail") << service;
        }
    }
}

}  // namespace
}  // namespace itest
