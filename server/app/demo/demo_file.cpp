/*
 * Turns the JSON data file into a DemoData value, or fails with one message that names the file
 * and the place of the fault. parse_file loads the text, read_content walks the top-level keys,
 * and a read_ function per record kind pulls typed values through Fields. Faults travel as
 * Problem, which knows only the place, until read_demo_data turns them into DemoDataError with the
 * file name. Companies must be read before calls and messages, since their ids are collected on
 * the way and those references are checked against them.
 */
#include "app/demo/demo_file.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "app/config/env_settings.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

using nlohmann::json;

// Yen per dollar of the data set; the file books yen only.
constexpr double kDemoJpyPerUsd = 150.0;

// Both views point at string literals, so they stay valid for the whole run.
struct UsageLabel {
    std::string_view label;
    std::string_view key;
};
// Labels are compared byte for byte, so the brackets and spaces here must match the data file
// exactly.
constexpr UsageLabel kUsageLabels[] = {
    {"Serper 検索", "serper"},
    {"Gemini 入力", "gemini_input"},
    {"Gemini 出力(思考含む)", "gemini_output"},
    {"国税庁 法人番号API", "nta"},
};

// A fault in the file's content; read_demo_data adds the file name.
class Problem : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The keys of one JSON object, read with the place named in every complaint.
class Fields {
  public:
    // An empty `where` marks the top level, which changes the wording of the complaints. The check
    // here lets the other methods look up keys without asking again whether the value is an
    // object.
    Fields(const json& value, std::string where) : value_(value), where_(std::move(where)) {
        if (!value_.is_object()) {
            throw Problem(where_.empty() ? "最上位の値がオブジェクトではありません"
                                         : "「" + where_ + "」がオブジェクトではありません");
        }
    }

    // A key that is present with the value null counts as found; it is the typed readers that
    // accept or refuse null. The reference returned points into the parsed document.
    const json& at(const char* key) const {
        const auto it = value_.find(key);
        if (it == value_.end()) {
            throw Problem((where_.empty() ? "" : "「" + where_ + "」に") + "キー「" + key +
                          "」がありません");
        }
        return *it;
    }
    std::string text(const char* key) const {
        const auto& v = at(key);
        if (!v.is_string()) wrong_type(key, "文字列");
        return v.get<std::string>();
    }
    bool flag(const char* key) const {
        const auto& v = at(key);
        if (!v.is_boolean()) wrong_type(key, "true または false");
        return v.get<bool>();
    }
    // Whole numbers pass too, so a cost written as 3 is read as 3.0.
    double number(const char* key) const {
        const auto& v = at(key);
        if (!v.is_number()) wrong_type(key, "数値");
        return v.get<double>();
    }
    // Stricter than number(): a value written as 3.0 is a floating-point number in the parsed JSON
    // and is refused.
    long long integer(const char* key) const {
        const auto& v = at(key);
        if (!v.is_number_integer()) wrong_type(key, "整数");
        return v.get<long long>();
    }
    std::vector<std::string> texts(const char* key) const {
        const auto& v = at(key);
        // An empty array passes, because all_of is true when there is nothing to check. One
        // element that is not a string fails the whole array.
        if (!v.is_array() ||
            !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); })) {
            wrong_type(key, "文字列の配列");
        }
        return v.get<std::vector<std::string>>();
    }
    json object(const char* key) const {
        const auto& v = at(key);
        if (!v.is_object()) wrong_type(key, "オブジェクト");
        return v;
    }
    // Null is a legal value here, but the key itself must still be there.
    json object_or_null(const char* key) const {
        const auto& v = at(key);
        if (!v.is_object() && !v.is_null()) wrong_type(key, "オブジェクトまたは null");
        return v;
    }
    const json& array(const char* key) const {
        const auto& v = at(key);
        if (!v.is_array()) wrong_type(key, "配列");
        return v;
    }
    // A text value, or empty for anything else (references that may name nothing).
    std::string text_or_empty(const char* key) const {
        // The type is not checked, so null or a number reads as empty, but a missing key is still
        // a Problem.
        const auto& v = at(key);
        return v.is_string() ? v.get<std::string>() : std::string();
    }
    // Builds the path shown in messages: "phones" inside "companies[0]" gives
    // "companies[0].phones", while a top-level key stands alone.
    std::string place(const char* key) const { return where_.empty() ? key : where_ + "." + key; }

  private:
    // Being noreturn, it ends the reader that calls it, so the conversion after the check runs
    // only on a value of the right type.
    [[noreturn]] void wrong_type(const char* key, const char* wanted) const {
        throw Problem("「" + place(key) + "」の型が正しくありません（" + wanted + "が必要です）");
    }

    // A reference, not a copy: the parsed document must outlive every Fields made from it. In
    // read_demo_data the temporary document lives until read_content has returned.
    const json& value_;
    std::string where_;
};

// Calls `read` with the Fields of every element of the top-level array `key`.
template <typename Read>
void each(const Fields& top, const char* key, Read read) {
    const auto& items = top.array(key);
    for (size_t i = 0; i < items.size(); ++i) {
        // The index becomes part of the place, so a fault in the second message is reported under
        // "messages[1]".
        read(Fields(items[i], std::string(key) + "[" + std::to_string(i) + "]"));
    }
}

json parse_file(const std::filesystem::path& file) {
    // With an error code the check reports failure as false instead of throwing a
    // filesystem_error, which read_demo_data would not catch.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw Problem("ファイルがありません");
    // Binary mode keeps the bytes as they are, so the parser's byte position fits the content
    // counted below.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Problem("ファイルを開けません");
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    try {
        return json::parse(content);
    } catch (const json::parse_error& e) {
        // The parser's position can lie one past the end when the text stops too early, hence the
        // limit to the content size.
        const auto end = std::min(content.size(), e.byte);
        const auto line = 1 + std::count(content.begin(), content.begin() + end, '\n');
        throw Problem("JSON の形式が正しくありません（" + std::to_string(line) + " 行目）");
    }
}

db::ServiceProfile read_profile(const Fields& f) {
    db::ServiceProfile p;
    p.id = f.text("id");
    p.name = f.text("name");
    p.service_name = f.text("serviceName");
    p.target = f.text("target");
    p.strengths = f.texts("strengths");
    p.cta = f.text("cta");
    p.tone = f.text("tone");
    p.signature = f.text("signature");
    p.active = f.flag("active");
    return p;
}

db::Company read_company(const Fields& f) {
    db::Company c;
    c.id = f.text("id");
    // Built from the file's local id, so company c1 gets "seed:c1" and keeps it after its id is
    // replaced on storing. Two companies with the same id therefore share a lead key.
    c.lead_key = "seed:" + c.id;
    c.name = f.text("name");
    c.industry = f.text("industry");
    c.address = f.text("address");
    c.url = f.text("url");
    c.source = f.text("source");
    c.source_detail = f.text("sourceDetail");
    c.trigger = f.text("trigger");
    c.status = f.text("status");
    c.owner = f.text("owner");
    c.phones = f.texts("phones");
    c.faxes = f.texts("faxes");
    c.emails = f.texts("emails");
    c.forms = f.texts("forms");
    c.sales_refusal = f.text("salesRefusal");
    c.unsubscribed = f.flag("unsubscribed");
    c.call_ng = f.flag("callNg");
    // Null stands for a company that has not got this object; any other value that is not an
    // object is refused.
    c.analysis = f.object_or_null("analysis");
    c.call_memo = f.object_or_null("callMemo");
    c.next_call_at = f.text("nextCallAt");
    c.last_contact_at = f.text("lastContactAt");
    c.api_cost_jpy = f.number("apiCostJpy");
    c.tags = f.texts("tags");
    c.created_at = f.text("createdAt");
    return c;
}

// Calls and messages must belong to a company of the file.
std::string company_ref(const Fields& f, const std::set<std::string>& companies) {
    // The text is checked against the ids collected so far, so this works only after all companies
    // have been read.
    const auto id = f.text("companyId");
    if (!companies.count(id)) {
        throw Problem("「" + f.place("companyId") + "」の「" + id + "」に当たる企業がありません");
    }
    return id;
}

db::CallLog read_call(const Fields& f, const std::set<std::string>& companies) {
    db::CallLog c;
    c.company_id = company_ref(f, companies);
    c.at = f.text("at");
    c.user = f.text("user");
    c.phone = f.text("phone");
    c.result = f.text("result");
    c.note = f.text("note");
    c.next_at = f.text("nextAt");
    return c;
}

db::Message read_message(const Fields& f, const std::set<std::string>& companies) {
    db::Message m;
    m.company_id = company_ref(f, companies);
    m.channel = f.text("channel");
    m.to = f.text("to");
    m.subject = f.text("subject");
    m.body = f.text("body");
    m.status = f.text("status");
    // Unlike the company, the profile is not checked: an unknown id is kept here and becomes empty
    // on storing.
    m.profile_id = f.text_or_empty("profileId");
    m.scheduled_at = f.text("scheduledAt");
    m.sent_at = f.text("sentAt");
    m.approved_by = f.text("approvedBy");
    m.error = f.text("error");
    return m;
}

db::Activity read_activity(const Fields& f) {
    db::Activity a;
    a.company_id = f.text_or_empty("companyId");
    a.at = f.text("at");
    a.user = f.text("user");
    a.type = f.text("type");
    a.detail = f.text("detail");
    return a;
}

// Neither kind nor error is read, as the data set has no such keys for a job; both are derived
// when the job is stored.
db::Job read_job(const Fields& f) {
    db::Job j;
    j.source = f.text("source");
    j.condition = f.text("condition");
    j.status = f.text("status");
    j.processed = f.integer("processed");
    j.total = f.integer("total");
    j.found = f.integer("found");
    j.started_at = f.text("startedAt");
    j.finished_at = f.text("finishedAt");
    j.cost_jpy = f.number("costJpy");
    j.user = f.text("user");
    return j;
}

db::Suppression read_suppression(const Fields& f) {
    db::Suppression s;
    s.kind = f.text("kind");
    s.value = f.text("value");
    s.reason = f.text("reason");
    s.at = f.text("at");
    s.user = f.text("user");
    return s;
}

db::UsageRecord read_usage(const Fields& f) {
    db::UsageRecord r;
    // The file gives a month only, so a fixed day and time complete it: "2026-11" becomes
    // "2026-11-05T10:00".
    r.at = f.text("month") + "-05T10:00";
    r.service = demo_usage_service(f.text("service"));
    r.units = f.number("units");
    r.jpy = f.number("jpy");
    // 300 yen at 150 yen per dollar are booked as 2.0 dollars.
    r.usd = r.jpy / kDemoJpyPerUsd;
    r.detail = "デモデータ";
    return r;
}

DemoData read_content(const json& document) {
    const Fields top(document, "");
    DemoData data;
    data.business_name = top.text("businessName");
    data.rules = top.object("rules");
    data.budget = top.object("budget");

    const auto& users = top.array("users");
    // Must come before users[0], since indexing an empty array of a const document is undefined.
    // Entries after the first are not looked at.
    if (users.empty()) throw Problem("「users」が空です");
    const Fields user(users[0], "users[0]");
    data.user.name = user.text("name");
    data.user.email = user.text("email");

    each(top, "profiles", [&](const Fields& f) { data.profiles.push_back(read_profile(f)); });
    std::set<std::string> company_ids;
    each(top, "companies", [&](const Fields& f) {
        data.companies.push_back(read_company(f));
        // A repeated id leaves the set unchanged and raises no complaint at this stage.
        company_ids.insert(data.companies.back().id);
    });
    each(top, "callLogs",
         [&](const Fields& f) { data.calls.push_back(read_call(f, company_ids)); });
    each(top, "messages",
         [&](const Fields& f) { data.messages.push_back(read_message(f, company_ids)); });
    each(top, "activities", [&](const Fields& f) { data.activities.push_back(read_activity(f)); });
    each(top, "jobs", [&](const Fields& f) { data.jobs.push_back(read_job(f)); });
    each(top, "suppressions",
         [&](const Fields& f) { data.suppressions.push_back(read_suppression(f)); });
    each(top, "usage", [&](const Fields& f) { data.usage.push_back(read_usage(f)); });
    return data;
}

}  // namespace

std::filesystem::path default_demo_file() {
    return resource_dir() / "server" / "app" / "seed_data.json";
}

DemoData read_demo_data(const std::filesystem::path& file) {
    try {
        // Problem is the one type translated here; other exceptions, such as a failed allocation,
        // pass through as they are.
        return read_content(parse_file(file));
    } catch (const Problem& e) {
        throw DemoDataError("デモデータ（" + leadgen::path_to_utf8(file) +
                            "）を読み込めません: " + e.what());
    }
}

// A plain search over the few labels. Text that matches none is taken to be a key already, so
// "brave" stays "brave".
std::string demo_usage_service(std::string_view service) {
    for (const auto& entry : kUsageLabels) {
        if (entry.label == service) return std::string(entry.key);
    }
    return std::string(service);
}

}  // namespace kovanta
