// The update check and installation against kovanta-fakes' release server, over real HTTP.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <random>

#include "fakes/fakes_process.hpp"
#include "services/testing/minisign_signer.hpp"
#include "services/testing/tar_builder.hpp"
#include "services/updates/update_commands.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;
using testing::make_tar_gz;
using testing::MinisignSigner;
using testing::TarEntry;

// Short texts as they are, long ones by size and hash, so a failure prints readably.
std::string digest(const std::string& bytes) {
    // Texts such as "new server" stay literal and can be written out in an expected map; the
    // 300,000-byte shell is compared by size and hash.
    if (bytes.size() <= 64) return bytes;
    return std::to_string(bytes.size()) + " bytes #" +
           std::to_string(std::hash<std::string>()(bytes));
}

// Every entry below `folder` with its bytes; hidden scratch files would show up here too.
std::map<std::string, std::string> digests_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // Folders are recorded too, as "/", so an empty folder left behind also makes two snapshots
    // differ.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = entry.path().lexically_relative(folder).string();
        files[name] = entry.is_regular_file() ? digest(read_file(entry.path())) : "/";
    }
    return files;
}

// Bytes that gzip cannot shrink, so the archive is about as long as its contents.
std::string noise(std::size_t size) {
    // The fixed seed gives the same bytes for the same size on every run.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// Each test starts with an old program folder, a new payload and a fake server offering it as
// 1.1.0. Tests then alter the offer or a limit and call the command handlers directly, comparing
// the reply, the events and the folder's contents.
class UpdateFlowTest : public ::testing::Test {
  protected:
    // The old folder has no kovanta-batch, so installing the payload covers adding a file as well
    // as replacing files.
    UpdateFlowTest() {
        scratch_.write("program/kovanta", "old shell");
        scratch_.write("program/kovanta-server", "old server");
        scratch_.write("program/share/kovanta/config.yaml", "old config");
        payload_ =
            make_tar_gz({{"kovanta", shell_},
                         {"kovanta-server", "new server"},
                         {"kovanta-batch", "new batch"},
                         {"share/kovanta/config.yaml", "new config", TarEntry::Kind::kFile, 0644}});
        offer(payload_, sign_release(payload_));
    }

    // Signed as a release of `version` for this platform, as scripts/sign-release does.
    std::string sign_release(const std::string& payload,
                             const std::string& version = "1.1.0") const {
        // The signed version is independent of the offered one: signing "1.2.0" while offer()
        // announces 1.1.0 produces a mismatch behind a valid signature.
        return signer_.sign(payload, true, testing::release_comment(version));
    }

    // The release server offers 1.1.0 with these bytes and this signature.
    void offer(const std::string& payload, const std::string& signature,
               const nlohmann::json& extra = nlohmann::json::object()) {
        // Each call overwrites the same payload file, so one offer stands at a time.
        scratch_.write("payload.tar.gz", payload);
        nlohmann::json release = {{"version", "1.1.0"},
                                  {"notes", "不具合の修正\n速度の改善"},
                                  {"url", fakes_.base_url() + "/releases/kovanta-1.1.0.tar.gz"},
                                  {"signature", signature},
                                  {"payload_file", (scratch_ / "payload.tar.gz").string()}};
        // Keys in `extra` win over the defaults: {"version", "1.1"} replaces the good version,
        // while {"truncate_after", 1000} adds an instruction for the fake server.
        release.update(extra);
        fakes_.reset();
        fakes_.set_config({{"release", release}});
    }

    // Built afresh whenever a command asks for its settings, so a test can change max_bytes_
    // between two calls. The one-second limits stay below the fake server's scripted delays of
    // 3000 and 4000 ms, which makes the timeouts fire quickly.
    UpdateSettings settings() const {
        UpdateSettings s;
        s.current_version = "1.0.0";
        s.release_url = fakes_.base_url();
        s.plain_http_allowed = true;
        s.public_key = signer_.public_key();
        s.program_folder = program_;
        s.check_time_limit = std::chrono::seconds(1);
        s.download.stall_limit = std::chrono::seconds(1);
        s.download.max_bytes = max_bytes_;
        return s;
    }

    // The check handler ignores its arguments and its event sink, so null does for both.
    CommandReply check() const {
        return check_update_command([this] { return settings(); }).handler(nullptr, nullptr);
    }
    // Each call builds a new command with its own mutex, so one installation here cannot make
    // another report that it is already running. Clearing events_ first leaves it holding the
    // events of the latest call alone.
    CommandReply install(const std::string& version = "1.1.0") {
        events_.clear();
        return install_update_command([this] { return settings(); })
            .handler({{"version", version}},
                     [this](const nlohmann::json& event) { events_.push_back(event); });
    }

    // Members are initialised in this order: program_ is computed from scratch_, so scratch_ has
    // to stay above it.
    TempFolder scratch_;
    fs::path program_ = scratch_ / "program";
    MinisignSigner signer_;
    fakes::FakesProcess fakes_;
    // 1,048,576 bytes, well above the payload of roughly 300,000.
    std::uint64_t max_bytes_ = 1 << 20;
    // Large and incompressible, so the archive exceeds both the 1000-byte cut-offs and the
    // 100,000-byte limit that the failure tests set.
    const std::string shell_ = noise(300'000);
    std::string payload_;
    std::vector<nlohmann::json> events_;
};

TEST_F(UpdateFlowTest, ASignedUpdateIsOfferedDownloadedAndSwappedIn) {
    const auto offered = check();
    ASSERT_TRUE(offered.ok) << offered.error;
    EXPECT_EQ(offered.value, nlohmann::json({{"version", "1.1.0"},
                                             {"currentVersion", "1.0.0"},
                                             {"body", "不具合の修正\n速度の改善"}}));

    // The name carries the staging prefix, so the installation has to clear it away; the full
    // comparison below would list it otherwise.
    scratch_.write("program/.kovanta-staging-Ab12Cd/kovanta", "left by a killed installation");
    const auto reply = install();
    ASSERT_TRUE(reply.ok) << reply.error;
    // Comparing the whole map catches surplus entries as well as wrong contents, including a
    // download or staging folder that was not removed.
    EXPECT_EQ(digests_of(program_),
              (std::map<std::string, std::string>{{"kovanta", digest(shell_)},
                                                  {"kovanta-server", "new server"},
                                                  {"kovanta-batch", "new batch"},
                                                  {"share", "/"},
                                                  {"share/kovanta", "/"},
                                                  {"share/kovanta/config.yaml", "new config"}}));
    EXPECT_TRUE(fs::status(program_ / "kovanta").permissions() == fs::perms(0755));

    // Started, at least one Progress and Finished. This must stop the test on failure, since
    // front() and back() are undefined on an empty vector.
    ASSERT_GE(events_.size(), 3u);
    EXPECT_EQ(events_.front(), nlohmann::json({{"event", "Started"},
                                               {"data", {{"contentLength", payload_.size()}}}}));
    EXPECT_EQ(events_.back(), nlohmann::json({{"event", "Finished"}}));
    // How the download splits into chunks is not fixed, so their sum is checked rather than their
    // number. The loop skips the first and last events: with five events it visits 1, 2 and 3.
    std::size_t received = 0;
    for (std::size_t i = 1; i + 1 < events_.size(); ++i) {
        ASSERT_EQ(events_[i]["event"], "Progress") << events_[i];
        received += events_[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, payload_.size());
}

TEST_F(UpdateFlowTest, ARefusedOrFailedUpdateLeavesTheProgramAsItWas) {
    const MinisignSigner stranger;
    // A good first entry makes the second one the reason for the refusal.
    const std::string outside = make_tar_gz({{"kovanta", "x"}, {"../evil", "x"}});
    const std::string no_shell = make_tar_gz({{"kovanta-server", "x"}});
    // "s" -> "." and "y" -> "s/..": y names the program folder's parent.
    const std::string chain = make_tar_gz({{"kovanta", "x"},
                                           {"s", ".", TarEntry::Kind::kSymlink},
                                           {"y", "s/..", TarEntry::Kind::kSymlink}});
    // The link stays inside the folder, so it passes unpacking and is refused by the later check
    // that programs are regular files.
    const std::string linked_server =
        make_tar_gz({{"kovanta", "x"}, {"kovanta-server", "kovanta", TarEntry::Kind::kSymlink}});
    const std::string bad = "更新ファイルの中身が正しくありません: ";
    const std::string moved = "/moved/kovanta-1.1.0.tar.gz";
    // The redirect leads to a file that does exist, so a failure comes from the redirect itself
    // and not from a missing target.
    const nlohmann::json to_http = {
        {"path", moved},
        {"status", 302},
        {"headers", {{"Location", fakes_.base_url() + "/releases/kovanta-1.1.0.tar.gz"}}}};
    // Each case spoils one thing, and the exact error shows which step refused it. With 1.0.0
    // running, a signed 0.9.0 fails the newness test before it is compared with the offer, while a
    // signed 1.2.0 passes that test and fails against the offered 1.1.0.
    struct Case {
        const char* what;
        std::string payload;
        std::string signature;
        // Written as {} in the table, this is a JSON null, not an empty object.
        nlohmann::json extra;
        std::string error;
    } const cases[] = {
        {"wrong signature", payload_, sign_release(payload_ + "x"), {}, "署名が一致しません"},
        {"another key",
         payload_,
         stranger.sign(payload_, true, testing::release_comment("1.1.0")),
         {},
         "署名の鍵が一致しません"},
        {"an older release offered as newer",
         payload_,
         sign_release(payload_, "0.9.0"),
         {},
         "署名された更新は現在のバージョンより新しくありません（0.9.0）"},
        {"another platform's release",
         payload_,
         signer_.sign(payload_, true, testing::release_comment("1.1.0", "windows", "x86_64")),
         {},
         "署名された更新は別の環境のものです（windows x86_64）"},
        {"the answer's version is not the signed one",
         payload_,
         sign_release(payload_, "1.2.0"),
         {},
         "署名された更新のバージョン（1.2.0）が更新サーバーの応答（1.1.0）と一致しません"},
        {"signed without a release identity",
         payload_,
         signer_.sign(payload_),
         {},
         "署名された更新はこのプログラムのものではありません"},
        {"truncated download",
         payload_,
         sign_release(payload_),
         {{"truncate_after", 1000}},
         "ダウンロードが途中で切れました"},
        {"server stops sending",
         payload_,
         sign_release(payload_),
         {{"stall_after", 1000}, {"stall_ms", 4000}},
         "ダウンロードが止まりました（1 秒間データが届きません）"},
        {"no file at the url",
         payload_,
         sign_release(payload_),
         {{"url", fakes_.base_url() + "/missing/update.tar.gz"}},
         "更新ファイルを取得できません（HTTP 404）"},
        {"malformed version",
         payload_,
         sign_release(payload_),
         {{"version", "1.1"}},
         "更新サーバーの応答のバージョンが正しくありません"},
        {"missing signature", payload_, "", {}, "更新サーバーの応答に署名がありません"},
        {"signed, but reaches outside",
         outside,
         sign_release(outside),
         {},
         bad + "親フォルダへのパスが含まれています（../evil）"},
        {"signed, but a chain of links leaves the folder",
         chain,
         sign_release(chain),
         {},
         bad + "フォルダの外を指すリンクが含まれています（y）"},
        {"signed, but the server program is a link",
         linked_server,
         sign_release(linked_server),
         {},
         bad + "プログラムが通常のファイルではありません（kovanta-server）"},
        {"signed, but no program",
         no_shell,
         sign_release(no_shell),
         {},
         bad + "プログラム本体がありません"},
    };
    // Taken once for all cases, so a change left by one case also shows up in those after it.
    const auto before = digests_of(program_);
    for (const auto& c : cases) {
        // update() accepts objects and throws on null, hence the replacement.
        offer(c.payload, c.signature, c.extra.is_null() ? nlohmann::json::object() : c.extra);
        const auto reply = install();
        EXPECT_FALSE(reply.ok) << c.what;
        EXPECT_EQ(reply.error, c.error) << c.what;
        // Scratch files count as a difference, so this also proves that a failed installation
        // cleaned up after itself.
        EXPECT_EQ(digests_of(program_), before) << c.what;
    }
    // The download's address redirects to the same file over plain http.
    offer(payload_, sign_release(payload_), {{"url", fakes_.base_url() + moved}});
    // Scripted after offer(), which resets the fake server. The script names the download's path,
    // so the preceding version check still gets its normal answer. Plain http is allowed in these
    // settings, yet the redirect to it is refused.
    fakes_.script(to_http);
    EXPECT_EQ(install().error, "更新サーバーが https 以外のアドレスへ転送しました");
    EXPECT_EQ(digests_of(program_), before);
    // The snapshots cover the program folder; this looks further up, beside the scratch folder.
    EXPECT_FALSE(fs::exists(scratch_.path().parent_path() / "evil"));
}

// Three refusals at different depths: during the download, after the server's answer, and before
// the settings are even read.
TEST_F(UpdateFlowTest, AnOfferThatChangedMeanwhileOrIsTooLargeIsNotInstalled) {
    const auto before = digests_of(program_);
    // The archive is about three times this size.
    max_bytes_ = 100'000;
    EXPECT_EQ(install().error, "更新ファイルが大きすぎます");
    max_bytes_ = 1 << 20;
    // The page asks for 1.2.0 while the server offers 1.1.0, so the installation stops before it
    // creates any scratch file.
    EXPECT_EQ(install("1.2.0").error,
              "提供されている更新が変わりました（1.1.0）。もう一度お試しください");
    // The empty braces pass a null argument, which is not an object and so carries no version.
    EXPECT_EQ(install_update_command([this] { return settings(); }).handler({}, nullptr).error,
              "更新するバージョンが指定されていません");
    EXPECT_EQ(digests_of(program_), before);
}

TEST_F(UpdateFlowTest, TheCheckOffersOnlyWellFormedNewerReleases) {
    // The address carries the platform and the running version. The scripted answers are tied to
    // it, so the check has to ask at exactly this path.
    const std::string path = "/api/updates/linux/x86_64/1.0.0";
    // The check reads no pub_date, so the extra field must do no harm. It neither contacts the url
    // nor verifies the signature, so placeholders are enough for both.
    const nlohmann::json good = {{"version", "1.2.0"},
                                 {"notes", ""},
                                 {"pub_date", "2026-12-01T00:00:00Z"},
                                 {"url", "http://127.0.0.1:1/u.tar.gz"},
                                 {"signature", "c2ln"}};
    // Copies the good answer and changes one field. A null value removes the field instead of
    // storing null.
    const auto with = [&good](const char* key, nlohmann::json value) {
        auto answer = good;
        if (value.is_null())
            answer.erase(key);
        else
            answer[key] = value;
        return answer;
    };
    // An equal version (1.0.0) and an older one (0.9.9) count as no offer without an error,
    // whereas "v1.2.0" and the number 2 are errors. A null offer therefore appears in both kinds
    // of case, and the error text tells them apart.
    struct Case {
        nlohmann::json answer;  // a scripted answer
        nlohmann::json offer;   // null: no offer
        std::string error;
    } const cases[] = {
        {{{"status", 204}}, nullptr, ""},
        {{{"json", good}}, {{"version", "1.2.0"}, {"currentVersion", "1.0.0"}, {"body", ""}}, ""},
        {{{"json", with("version", "1.0.0")}}, nullptr, ""},
        {{{"json", with("version", "0.9.9")}}, nullptr, ""},
        {{{"json", with("version", "v1.2.0")}},
         nullptr,
         "更新サーバーの応答のバージョンが正しくありません"},
        {{{"json", with("version", 2)}},
         nullptr,
         "更新サーバーの応答のバージョンが正しくありません"},
        {{{"json", with("url", nullptr)}},
         nullptr,
         "更新サーバーの応答にダウンロード先がありません"},
        {{{"json", with("url", "file:///etc/passwd")}},
         nullptr,
         "更新サーバーの応答にダウンロード先がありません"},
        {{{"json", with("signature", nullptr)}}, nullptr, "更新サーバーの応答に署名がありません"},
        {{{"body", "<html>"}}, nullptr, "更新サーバーの応答が正しくありません"},
        {{{"status", 500}}, nullptr, "更新サーバーの応答が正しくありません（HTTP 500）"},
        {{{"status", 200}, {"json", good}, {"delay_ms", 3000}},
         nullptr,
         "更新サーバーが応答しません"},
        {{{"status", 302}, {"headers", {{"Location", fakes_.base_url() + path}}}},
         nullptr,
         "更新サーバーが https 以外のアドレスへ転送しました"},
    };
    for (const auto& c : cases) {
        // Resetting keeps an answer scripted for one case from reaching the next.
        fakes_.reset();
        auto answer = c.answer;
        answer["path"] = path;
        fakes_.script(answer);
        const auto reply = check();
        EXPECT_EQ(reply.error, c.error) << c.answer;
        // Failed replies are compared too, so an error must come with a null value.
        EXPECT_EQ(reply.value, c.offer) << c.answer;
    }
}

// A package installed by root: its user gets no offer (the package manager updates it).
TEST_F(UpdateFlowTest, AProgramFolderTheUserCannotWriteToIsOfferedNothing) {
    // Root passes the write test whatever the folder's mode, so the refusal can be seen only from
    // a process that has given up root.
    if (::getuid() != 0) GTEST_SKIP() << "needs root to check as another user";
    // Without search permission on the parent folder, the other user could not reach program/ at
    // all, and the write test would fail for the wrong reason.
    fs::permissions(scratch_.path(), fs::perms::others_exec, fs::perm_options::add);
    // A child process changes user, so this one keeps its rights for the last check and the
    // cleanup.
    const pid_t child = ::fork();
    if (child == 0) {
        // Status 2 marks a failed change of user, 1 a wrong reply. _exit skips destructors, so the
        // child does not delete the scratch folder or shut down the fake server that the parent
        // still uses.
        if (::setuid(65534) != 0) ::_exit(2);
        const auto reply = check();
        ::_exit(reply.ok && reply.value.is_null() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Must come before the next line, whose check does send a request.
    EXPECT_TRUE(fakes_.requests().empty());               // not even asked
    EXPECT_TRUE(check().ok && !check().value.is_null());  // its owner is offered the update
}

// A missing or malformed key is reported ahead of any server problem. The last case has a working
// server and key, so the refusal rests on plain http being disallowed.
TEST_F(UpdateFlowTest, NoKeyOrNoServerMeansNoCheck) {
    struct Case {
        std::string release_url;
        std::string key;
        std::string error;
        bool plain_http = true;  // the test build's allowance for the loopback double
    } const cases[] = {
        {fakes_.base_url(), "", "更新の公開鍵が設定されていません"},
        {fakes_.base_url(), "bm90IGEga2V5", "更新の公開鍵が正しくありません"},
        {"", signer_.public_key(), "更新サーバーが設定されていません"},
        {"http://127.0.0.1:1", signer_.public_key(), "更新サーバーが応答しません"},
        {fakes_.base_url(), signer_.public_key(), "更新サーバーのアドレスが https ではありません",
         false},
    };
    for (const auto& c : cases) {
        // Starting from working settings leaves these three fields as the only differences. The
        // fixture's offer is valid, so a skipped test would give an empty error and fail the
        // comparison.
        auto s = settings();
        s.release_url = c.release_url;
        s.public_key = c.key;
        s.plain_http_allowed = c.plain_http;
        EXPECT_EQ(check_update_command([s] { return s; }).handler(nullptr, nullptr).error, c.error)
            << c.release_url << " " << c.key;
    }
}

}  // namespace
}  // namespace shell
