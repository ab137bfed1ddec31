/*
 * Issues states at a fixed time and reads them back under changed conditions, then spends them.
 * Time is passed in as an argument throughout, so the expiry cases need no waiting and do not
 * depend on the clock.
 */
#include "app/services/oauth/sign_in_state.hpp"

#include <gtest/gtest.h>

namespace kovanta::oauth {
namespace {

constexpr std::time_t kIssued = 1'800'000'000;

TEST(SignInState, IsAcceptedOnlyForItsProviderAndBeforeItExpires) {
    const auto token = make_state("secret", {"tenant-1", "user-1", "gmail", "", 0}, kIssued);
    // Differs from the first only in the tenant, which gives a signature that is genuine but
    // belongs to other claims.
    const auto other = make_state("secret", {"tenant-2", "user-1", "gmail", "", 0}, kIssued);
    // This token's claims under the other one's signature.
    const auto forged = token.substr(0, token.rfind('.')) + other.substr(other.rfind('.'));
    // One minute before the 15 minutes are over.
    const auto state = read_state("secret", token, "gmail", kIssued + 14 * 60);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->tenant_id, "tenant-1");
    EXPECT_EQ(state->user_id, "user-1");
    EXPECT_EQ(state->expires, kIssued + 15 * 60);

    // Each row changes one thing in a call that would otherwise be accepted, so a failure points
    // at the check named in `why`.
    const struct {
        const char* why;
        std::string secret;
        std::string token;
        const char* key;
        std::time_t now;
    } refused[] = {
        {"made for gmail, back at m365", "secret", token, "m365", kIssued},
        {"16 minutes after the start", "secret", token, "gmail", kIssued + 16 * 60},
        {"signed under another secret", "other", token, "gmail", kIssued},
        {"no state at all", "secret", "", "gmail", kIssued},
        {"claims under another signature", "secret", forged, "gmail", kIssued},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(read_state(c.secret, c.token, c.key, c.now)) << c.why;
    }
}

TEST(SignInState, WorksOnceAndTwoStatesOfTheSameSecondDiffer) {
    // Both states have the same inputs and the same second; only their random ids tell them apart.
    const auto first =
        *read_state("s", make_state("s", {"t", "u", "m365", "", 0}, kIssued), "m365", kIssued);
    const auto second =
        *read_state("s", make_state("s", {"t", "u", "m365", "", 0}, kIssued), "m365", kIssued);
    SpentStates spent;
    EXPECT_TRUE(spent.spend(first, kIssued));
    // A minute later the state has not expired, so its id is still held and the second use is
    // refused.
    EXPECT_FALSE(spent.spend(first, kIssued + 60));
    EXPECT_TRUE(spent.spend(second, kIssued + 60));
}

}  // namespace
}  // namespace kovanta::oauth
