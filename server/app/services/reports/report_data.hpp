#pragma once
// The sales activity report as plain data: counted once by build_report, then written out by
// render_xlsx and render_pdf. Every figure comes from the records of the range except `statuses`,
// which holds the counts at the time of output.
#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "leadgen/text/iso_date.hpp"

namespace kovanta::reports {

using Date = std::chrono::year_month_day;

struct SummaryRow {
    std::string label;
    long long number = 0;
    std::string note;
};

struct DailyRow {
    std::string date;  // "YYYY-MM-DD"
    long long leads = 0;
    long long calls = 0;
    long long appointments = 0;
    long long mails = 0;
};

struct UserRow {
    std::string user;
    long long calls = 0;
    long long appointments = 0;
    long long mails_approved = 0;
    long long forms_sent = 0;
    long long status_changes = 0;
    long long won = 0;
    long long total = 0;
};

// A name (call result, status, source) and how often it occurs.
using CountRow = std::pair<std::string, long long>;

struct ReportData {
    std::string tenant;
    Date start;                // first day, included
    Date end;                  // last day, included
    std::string generated_at;  // "YYYY-MM-DD HH:MM", local time
    std::vector<SummaryRow> summary;
    std::vector<DailyRow> daily;
    std::vector<UserRow> users;
    std::vector<CountRow> call_results;
    std::vector<CountRow> statuses;
    std::vector<CountRow> sources;
};

inline constexpr std::array<const char*, 5> kDailyHeader = {"日付", "新規リード", "架電",
                                                            "アポ獲得", "メール送信"};
inline constexpr std::array<const char*, 5> kDailyKeys = {"date", "leads", "calls", "appointments",
                                                          "mails"};

inline constexpr std::array<const char*, 8> kUserHeader = {
    "担当者",       "架電",           "アポ獲得", "メール承認",
    "フォーム送信", "ステータス変更", "受注",     "操作の合計"};
inline constexpr std::array<const char*, 8> kUserKeys = {
    "user", "calls", "appointments", "mailsApproved", "formsSent", "statusChanges", "won", "total"};

// The counts of a row in the order of kDailyKeys / kUserKeys after the first key.
std::array<long long, 4> daily_counts(const DailyRow& row);
std::array<long long, 7> user_counts(const UserRow& row);

// "YYYY-MM-DD"; the one formatter every part of the system uses.
using leadgen::iso_date;

}  // namespace kovanta::reports
