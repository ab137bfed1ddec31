/*
 * Pins how the two IMAP answer parsers treat well-formed, empty and malformed server text, on
 * literal strings without a connection.
 */
#include "app/services/mail/imap_session.hpp"

#include <gtest/gtest.h>

namespace kovanta::mail {
namespace {

// What a server answered before its tagged line, garbage included.
TEST(ImapAnswers, ReadWhatIsThereAndNothingElse) {
    EXPECT_EQ(uidvalidity_in("* OK [UIDVALIDITY 1797384729] UIDs valid\r\n"), "1797384729");
    EXPECT_EQ(uidvalidity_in("* OK [UIDVALIDITY x] ??\r\n"), "");
    EXPECT_EQ(uidvalidity_in("* 3 EXISTS\r\n"), "");

    // A word that is not a number ends the list but keeps the UIDs before it, so 7 is not expected
    // after "junk"; a number too large for long long yields no UID.
    const struct {
        std::string answer;
        std::vector<long long> uids;
    } searches[] = {
        {"* SEARCH 3 9 12\r\n", {3, 9, 12}},   {"* SEARCH\r\n", {}},
        {"* SEARCH 4 junk 7\r\n", {4}},        {"* 2 EXISTS\r\n* SEARCH 5\r\n", {5}},
        {"garbage without a search line", {}}, {"* SEARCH 99999999999999999999999\r\n", {}},
    };
    for (const auto& c : searches) EXPECT_EQ(search_uids_in(c.answer), c.uids) << c.answer;
}

}  // namespace
}  // namespace kovanta::mail
