/*
 * Checks that load_settings turns environment variables into the right record, and that
 * database_path and the resource_dir functions find the right places. Most tests go through
 * load(), which answers lookups from a map, so each case states its own environment; load_with()
 * changes one variable on top of the two required ones. ReadsTheProcessEnvironment works on the
 * real environment instead and leaves KOVANTA_LOCAL_TOKEN and WORKER_ENABLED set, so a later test
 * in the same process that calls load_settings() without a lookup would see them. The ResourceDir
 * tests build their folder layouts inside a temporary folder.
 */
#include "app/config/env_settings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "app/crypto/secrets.hpp"
#include "platform/folders.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// The two variables without which loading throws. Expectations elsewhere on
// derive_encryption_key("sec") depend on this SECRET_KEY value.
Env required_env() { return {{"KOVANTA_LOCAL_TOKEN", "tok"}, {"SECRET_KEY", "sec"}}; }

// Keeps absent and empty apart, as EnvLookup requires: a name not in the map gives nothing, a name
// mapped to "" gives an empty text. The difference shows in CORS_ORIGINS, where absent means the
// five default origins and "" means one empty origin.
Settings load(const Env& env) {
    return load_settings([&](const std::string& name) -> std::optional<std::string> {
        const auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

Settings load_with(const std::string& name, const std::string& value) {
    Env env = required_env();
    // Assignment rather than insertion, so a required variable can be replaced as well.
    env[name] = value;
    return load(env);
}

TEST(LoadSettings, DefaultsWhenOnlyTheRequiredVariablesAreSet) {
    const Settings s = load(required_env());
    EXPECT_EQ(s.local_token, "tok");
    EXPECT_EQ(s.secret_key, "sec");
    EXPECT_EQ(s.unsubscribe_mode, "reply");
    EXPECT_EQ(s.local_base_url, "http://127.0.0.1:8765");
    // generic_string() keeps forward slashes on every platform. An absolute POSIX folder starts
    // with its own slash, so the address then has four slashes in a row.
    EXPECT_EQ(s.database_url,
              "sqlite:///" + (platform::program_folder() / "kovanta.db").generic_string());
    EXPECT_EQ(s.encryption_key, derive_encryption_key("sec"));
    EXPECT_TRUE(s.mail_dry_run);
    EXPECT_TRUE(s.worker_enabled);
    EXPECT_EQ(s.worker_interval_seconds, 2.0);
    // The comparison includes the order: the development origins come first, then those of the
    // shell window.
    EXPECT_EQ(s.cors_origins,
              (std::vector<std::string>{"http://localhost:5173", "http://127.0.0.1:5173",
                                        "kovanta://localhost", "http://kovanta.localhost",
                                        "https://kovanta.localhost"}));
}

// Only the letter case is ignored. Spaces are not trimmed, and "no", "0" and the empty text leave
// the flag on, so a mistyped MAIL_DRY_RUN keeps the dry run.
TEST(LoadSettings, OnlyFalseInAnyCaseTurnsAFlagOff) {
    struct {
        std::string value;
        bool expected;
    } cases[] = {
        {"False", false}, {"FALSE", false}, {"false", false}, {"fAlSe", false}, {"no", true},
        {"0", true},      {"", true},       {"true", true},   {" false", true}, {"false ", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load_with("MAIL_DRY_RUN", c.value).mail_dry_run, c.expected) << c.value;
        EXPECT_EQ(load_with("WORKER_ENABLED", c.value).worker_enabled, c.expected) << c.value;
    }
}

TEST(LoadSettings, ParsesTextValuesExactly) {
    using List = std::vector<std::string>;
    // The list is split at each comma, with no trimming and no dropping of empty parts, so n
    // commas give n + 1 entries: three commas give four entries below, and the empty text gives
    // one empty entry rather than an empty list.
    EXPECT_EQ(load_with("CORS_ORIGINS", "http://a, http://b").cors_origins,
              (List{"http://a", " http://b"}));
    EXPECT_EQ(load_with("CORS_ORIGINS", "http://a,,http://b,").cors_origins,
              (List{"http://a", "", "http://b", ""}));
    EXPECT_EQ(load_with("CORS_ORIGINS", "").cors_origins, (List{""}));

    EXPECT_EQ(load_with("KOVANTA_LOCAL_URL", "http://127.0.0.1:8766").local_base_url,
              "http://127.0.0.1:8766");
    // Trailing slashes are all cut, not just the last one.
    EXPECT_EQ(load_with("KOVANTA_LOCAL_URL", "http://127.0.0.1:8766///").local_base_url,
              "http://127.0.0.1:8766");
    EXPECT_EQ(load_with("DATABASE_URL", "sqlite:////data/kovanta.db").database_url,
              "sqlite:////data/kovanta.db");

    EXPECT_EQ(load_with("WORKER_INTERVAL", "0.5").worker_interval_seconds, 0.5);
    EXPECT_EQ(load_with("WORKER_INTERVAL", "10").worker_interval_seconds, 10.0);
    // WORKER_INTERVAL serves here only as an unrelated variable: the stall timeout must stay at
    // its default of 30 s.
    EXPECT_EQ(load_with("WORKER_INTERVAL", "10").mail_stall_timeout, std::chrono::seconds(30));
    EXPECT_EQ(load_with("KOVANTA_MAIL_STALL_SECONDS", "1").mail_stall_timeout,
              std::chrono::seconds(1));
    EXPECT_EQ(load_with("WORKER_INTERVAL", "10").imap_command_deadline, std::chrono::seconds(60));
    EXPECT_EQ(load_with("KOVANTA_IMAP_COMMAND_SECONDS", "3").imap_command_deadline,
              std::chrono::seconds(3));

    // Derived from a text other than "sec", so that the given key differs from the fallback and
    // the test can tell which one was used.
    const std::string key = derive_encryption_key("elsewhere");
    EXPECT_EQ(load_with("ENCRYPTION_KEY", key).encryption_key, key);
    // An empty ENCRYPTION_KEY counts as not given and falls back to the derived key, whereas an
    // empty WORKER_INTERVAL is an error.
    EXPECT_EQ(load_with("ENCRYPTION_KEY", "").encryption_key, derive_encryption_key("sec"));
}

// An empty required variable must give the same message as a missing one. The whole text is
// compared, so a change of wording has to be made here too.
TEST(LoadSettings, MissingOrEmptyRequiredVariableIsNamed) {
    struct {
        Env env;
        std::string message;
    } cases[] = {
        {{{"SECRET_KEY", "sec"}}, "環境変数 KOVANTA_LOCAL_TOKEN が設定されていません"},
        {{{"SECRET_KEY", "sec"}, {"KOVANTA_LOCAL_TOKEN", ""}},
         "環境変数 KOVANTA_LOCAL_TOKEN が設定されていません"},
        {{{"KOVANTA_LOCAL_TOKEN", "tok"}}, "環境変数 SECRET_KEY が設定されていません"},
        {{{"KOVANTA_LOCAL_TOKEN", "tok"}, {"SECRET_KEY", ""}},
         "環境変数 SECRET_KEY が設定されていません"},
    };
    for (const auto& c : cases) {
        try {
            load(c.env);
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const SettingsError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(LoadSettings, InvalidValuesFailNamingTheVariableButNotASecret) {
    // Each row fails for its own reason. "nan" and "inf" are texts that number parsers commonly
    // accept, so the finite check has to catch them. Forty-four times 'A' has the right length and
    // alphabet but no padding, so it decodes to 44 / 4 * 3 = 33 bytes instead of 32. The last row
    // is a good key that lost its final character.
    struct {
        std::string name;
        std::string value;
    } cases[] = {
        {"WORKER_INTERVAL", "abc"},
        {"WORKER_INTERVAL", ""},
        {"WORKER_INTERVAL", "2s"},
        {"WORKER_INTERVAL", " 2"},
        {"WORKER_INTERVAL", "nan"},
        {"WORKER_INTERVAL", "inf"},
        {"KOVANTA_MAIL_STALL_SECONDS", "0"},
        {"KOVANTA_MAIL_STALL_SECONDS", "31"},  // a switch for tests: never longer than the rule
        {"KOVANTA_MAIL_STALL_SECONDS", "1.5"},
        {"KOVANTA_IMAP_COMMAND_SECONDS", "0"},
        {"KOVANTA_IMAP_COMMAND_SECONDS", "61"},
        {"ENCRYPTION_KEY", "short"},
        {"ENCRYPTION_KEY", std::string(44, 'A')},
        {"ENCRYPTION_KEY", derive_encryption_key("x").substr(0, 43)},
    };
    for (const auto& c : cases) {
        try {
            load_with(c.name, c.value);
            ADD_FAILURE() << "no error for " << c.name << "=" << c.value;
        } catch (const SettingsError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("環境変数 " + c.name), std::string::npos) << message;
            // The rejected key must not be repeated in the message, which may end up in logs; the
            // other variables hold no secret.
            if (c.name == "ENCRYPTION_KEY") {
                EXPECT_EQ(message.find(c.value), std::string::npos) << message;
            }
        }
    }
}

TEST(LoadSettings, ReadsTheProcessEnvironment) {
    ::setenv("KOVANTA_LOCAL_TOKEN", "env-token", 1);
    ::setenv("SECRET_KEY", "env-secret", 1);
    ::setenv("WORKER_ENABLED", "FALSE", 1);
    const Settings s = load_settings();
    EXPECT_EQ(s.local_token, "env-token");
    EXPECT_EQ(s.secret_key, "env-secret");
    EXPECT_FALSE(s.worker_enabled);
    ::unsetenv("SECRET_KEY");
    // The second call must read the environment again: a record cached from the first call would
    // hide the removed variable.
    EXPECT_THROW(load_settings(), SettingsError);
}

TEST(DatabasePath, IsTheFileBehindTheSqlitePrefix) {
    Settings s;
    // Three slashes belong to the prefix and the fourth begins the absolute path. The Windows
    // address below has only three, because its path begins with the drive letter.
    s.database_url = "sqlite:////home/user/.local/share/Kovanta/kovanta.db";
    EXPECT_EQ(database_path(s), fs::path("/home/user/.local/share/Kovanta/kovanta.db"));
    s.database_url = "sqlite:///C:/Users/山田/AppData/Local/Kovanta/kovanta.db";
    // The u8 literal is read as UTF-8 whatever the platform's narrow encoding, so this also checks
    // that database_url is taken as UTF-8.
    EXPECT_EQ(database_path(s), fs::path(u8"C:/Users/山田/AppData/Local/Kovanta/kovanta.db"));

    for (const char* url : {"", "sqlite:///", "sqlite://kovanta.db", "postgresql://db/kovanta"}) {
        s.database_url = url;
        EXPECT_THROW(database_path(s), SettingsError) << url;
    }
}

// root_ is initialised from folder_, so folder_ must stay declared before it. built_in_ is never
// created on disk: resource_dir_for has to return it as the fallback without asking whether it
// exists.
class ResourceDir : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(root_ / "bin"); }

    testing::TempFolder folder_;
    const fs::path root_ = folder_.path();
    const fs::path built_in_ = "/src/kovanta";
};

// Adds the layouts from the weakest to the strongest and leaves the earlier ones in place, so each
// expectation also proves which one wins. The share/kovanta folders are empty here: their
// existence is enough, while the program's own folder counts only once it holds config.yaml.
TEST_F(ResourceDir, AnInstalledLayoutWinsOverTheSourceTree) {
    const fs::path bin = root_ / "bin";
    EXPECT_EQ(resource_dir_for(bin, built_in_), built_in_);

    fs::create_directories(root_ / "share" / "kovanta");
    EXPECT_EQ(resource_dir_for(bin, built_in_), root_ / "share" / "kovanta");

    fs::create_directories(bin / "share" / "kovanta");
    EXPECT_EQ(resource_dir_for(bin, built_in_), bin / "share" / "kovanta");

    std::ofstream(bin / "config.yaml") << "search: {}\n";
    EXPECT_EQ(resource_dir_for(bin, built_in_), bin);
}

// Holds only while neither config.yaml nor a share/kovanta folder lies where resource_dir_for
// would look around the test executable.
TEST(ResourceDirOfThisBuild, IsTheSourceTree) {
    EXPECT_EQ(resource_dir(), fs::path(KOVANTA_SOURCE_DIR));
}

}  // namespace
}  // namespace kovanta
