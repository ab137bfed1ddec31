// The corpus of real reports against a verdict per report read by a person
// (tests/conformance/bounces/verdicts.tsv): which recipients to suppress, which to keep, and which
// reports are refusals of the sender that must suppress nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "app/services/bounces/bounce_parser.hpp"
#include "app/testing/bounce_corpus.hpp"

namespace kovanta::bounces {
namespace {

using testing::corpus_report;
using testing::corpus_table;
using testing::plain_address;
using testing::split;

struct Verdict {
    std::string file, outcome;
    std::vector<std::string> recipients;
};

std::vector<Verdict> verdicts() {
    std::vector<Verdict> rows;
    for (const auto& cells : corpus_table("verdicts.tsv")) {
        if (cells.size() < 3) continue;
        Verdict row{cells[0], cells[1], {}};
        for (const auto& address : split(cells[2], ", "))
            row.recipients.push_back(plain_address(address));
        rows.push_back(row);
    }
    return rows;
}

bool suppressed(const std::vector<Bounce>& bounces, const std::string& address) {
    return std::any_of(bounces.begin(), bounces.end(),
                       [&](const Bounce& b) { return b.address == address && !b.sender_side; });
}

bool has_row(const std::vector<Verdict>& rows, const std::string& file,
             const std::string& outcome) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const Verdict& v) { return v.file == file && v.outcome == outcome; });
}

// What the reading did with one row, against the person's verdict. A report whose recipients fared
// differently has a row for each outcome; its "keep" row then speaks only for its own recipients.
std::string mismatch(const Verdict& verdict, const std::vector<Bounce>& bounces, bool mixed) {
    const bool any_recipient_side =
        std::any_of(bounces.begin(), bounces.end(), [](const Bounce& b) { return !b.sender_side; });
    const bool any_sender_side =
        std::any_of(bounces.begin(), bounces.end(), [](const Bounce& b) { return b.sender_side; });
    if (verdict.outcome == "suppress") {
        for (const auto& address : verdict.recipients) {
            if (!suppressed(bounces, address)) return "misses " + address;
        }
        return "";
    }
    if (mixed) {
        for (const auto& address : verdict.recipients) {
            if (suppressed(bounces, address)) return "suppresses " + address;
        }
        return "";
    }
    if (any_recipient_side) return "suppresses " + bounces.front().address;
    if (verdict.outcome == "sender" && !any_sender_side) return "does not blame the sender";
    if (verdict.outcome == "keep" && any_sender_side) return "blames the sender";
    return "";
}

// Reports whose failed address is no address this system ever mails.
const std::set<std::string> kUnreadableAddresses = {
    "eml/lhost-sendmail-25.eml",  // the local part is an encoded word (two emoji)
};

// The public corpus and the reports written for this project (eml-written/), each read as a
// person reads it; prints how many reports (not rows) were read right.
TEST(BounceVerdicts, EveryReportIsReadAsAPersonReadsIt) {
    const auto rows = verdicts();
    std::map<std::string, bool> report_right;
    for (const auto& row : rows) {
        const bool mixed = has_row(rows, row.file, "suppress") && has_row(rows, row.file, "keep");
        const auto problem = mismatch(row, parse_bounce_bytes(corpus_report(row.file)), mixed);
        report_right.try_emplace(row.file, true);
        if (!problem.empty()) report_right[row.file] = false;
        if (kUnreadableAddresses.count(row.file)) continue;
        EXPECT_EQ(problem, "") << row.file;
    }
    ASSERT_EQ(report_right.size(), 101u);
    const auto right = std::count_if(report_right.begin(), report_right.end(),
                                     [](const auto& entry) { return entry.second; });
    std::printf("bounce verdicts: %td of %zu reports read right\n", right, report_right.size());
}

}  // namespace
}  // namespace kovanta::bounces
