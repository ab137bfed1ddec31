/*
 * Checks the secret file and the environment defaults in temporary folders. The environment test
 * changes variables of the whole test process and does not restore them, so it sets or clears the
 * ones it depends on first.
 */
#include "app/entry/data_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/environment.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta {
namespace {

TEST(SecretFile, CreatedOnceAndReadWithoutLineBreak) {
    testing::TempFolder dir;
    const auto secret = ensure_secret_file(dir.path());
    // 48 random bytes are 384 bits, which is exactly 64 Base64 characters of 6 bits.
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(ensure_secret_file(dir.path()), secret);

    EXPECT_EQ(std::filesystem::status(dir.path() / "secret.key").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::ofstream(dir.path() / "secret.key", std::ios::trunc) << "handwritten-secret\r\n";
    EXPECT_EQ(ensure_secret_file(dir.path()), "handwritten-secret");
}

TEST(SecretFile, AnEmptyKeyStopsTheStartInsteadOfBeingReplaced) {
    testing::TempFolder dir;
    // A lone line break trims to an empty secret. The size of 1 checked afterwards shows that the
    // file was left as it was.
    std::ofstream(dir.path() / "secret.key", std::ios::trunc) << "\n";
    EXPECT_THROW(ensure_secret_file(dir.path()), std::runtime_error);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "secret.key"), 1u);
}

TEST(FillEnvironment, KeepsPresentValuesAndReplacesAnEmptyToken) {
    testing::TempFolder dir;
    platform::set_env("KOVANTA_LOCAL_TOKEN", "");
    platform::set_env("SEED_DEMO", "");
    ::unsetenv("CORS_ORIGINS");
    ::unsetenv("DATABASE_URL");
    fill_environment(dir.path(), 9123, "s3cret");
    // 32 bytes are 256 bits, which need 43 Base64 characters without padding.
    EXPECT_EQ(platform::get_env("KOVANTA_LOCAL_TOKEN")->size(), 43u);
    EXPECT_EQ(platform::get_env("SEED_DEMO"), "");  // present, even empty: kept
    EXPECT_EQ(platform::get_env("CORS_ORIGINS"),
              "kovanta://localhost,http://kovanta.localhost,https://kovanta.localhost,"
              "http://localhost:5173");
    EXPECT_EQ(platform::get_env("DATABASE_URL"),
              "sqlite:///" + (dir.path() / "kovanta.db").generic_string());
}

}  // namespace
}  // namespace kovanta
