/*
 * Serves one GET route that filters configured company records by a request and returns one page
 * of them as XML. diff drives it: it checks the id, has read_query turn the parameters into a
 * Query or a refusal text, then passes each configured record through select. What select keeps is
 * a row of strings in kElements order, so filtering, numbering and output all work by position.
 * Nothing is kept between requests; paging is recomputed from the full selection each time.
 */
#include "nta.hpp"

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "double_support.hpp"

namespace fakes {
namespace {

constexpr const char* kDefaultAppId = "test-nta-id";
constexpr int kDefaultPageSize = 2000;
// Counts both end days, so a range from 2024-01-01 to 2024-02-19 is exactly 50 days and still
// passes.
constexpr int kMaxRangeDays = 50;
// Kept as text because read_query compares it with `from` as a string; it must stay in the
// YYYY-MM-DD form.
constexpr const char* kFirstServiceDay = "2015-12-01";

// The elements of one record, in the registry's order.
constexpr const char* kElements[] = {"sequenceNumber",
                                     "corporateNumber",
                                     "process",
                                     "correct",
                                     "updateDate",
                                     "changeDate",
                                     "name",
                                     "nameImageId",
                                     "kind",
                                     "prefectureName",
                                     "cityName",
                                     "streetNumber",
                                     "addressImageId",
                                     "prefectureCode",
                                     "cityCode",
                                     "postCode",
                                     "addressOutside",
                                     "addressOutsideImageId",
                                     "closeDate",
                                     "closeCause",
                                     "successorCorporateNumber",
                                     "changeCause",
                                     "assignmentDate",
                                     "latest",
                                     "enName",
                                     "enPrefectureName",
                                     "enCityName",
                                     "enAddressOutside",
                                     "furigana",
                                     "hihyoji"};

// Positions in kElements of the elements that select a record.
constexpr std::size_t kUpdateDateAt = 4;
constexpr std::size_t kKindAt = 8;
constexpr std::size_t kPrefectureCodeAt = 13;
constexpr std::size_t kCityCodeAt = 14;
// select and diff address elements by number, so a change in the order of kElements must stop the
// build here instead of filtering on the wrong column. sequenceNumber has to stay first as well,
// since diff overwrites index 0.
static_assert(std::string_view(kElements[kUpdateDateAt]) == "updateDate");
static_assert(std::string_view(kElements[kKindAt]) == "kind");
static_assert(std::string_view(kElements[kPrefectureCodeAt]) == "prefectureCode");
static_assert(std::string_view(kElements[kCityCodeAt]) == "cityCode");

// The checked parameters of one request. The dates stay text because they are compared with record
// dates and echoed in the reply; an empty address or an empty kinds list means no filter on that
// property.
struct Query {
    std::string from;
    std::string to;
    std::string address;
    std::vector<std::string> kinds;
    int divide = 1;
};

// Checks the length and the two dashes first, so the fixed substr positions are valid, then lets
// the calendar decide: 2023-02-29 has the right shape but fails ok().
std::optional<std::chrono::sys_days> parse_date(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // stoi and stoul throw when a part does not start with a number, as in "20xx-ab-01"; the catch
    // turns that into the same empty result as a wrong shape.
    try {
        const std::chrono::year_month_day date{std::chrono::year(std::stoi(text.substr(0, 4))),
                                               std::chrono::month(std::stoul(text.substr(5, 2))),
                                               std::chrono::day(std::stoul(text.substr(8, 2)))};
        if (!date.ok()) return std::nullopt;
        return std::chrono::sys_days(date);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Also true for an empty text, so the caller has to check emptiness or length itself.
bool all_digits(const std::string& text) {
    return text.find_first_not_of("0123456789") == std::string::npos;
}

// Reads the query; returns the reason for a 400 when the registry would refuse it.
std::string read_query(const httplib::Request& req, Query& query) {
    // The checks run in order and the first failure decides the reason; an empty return means the
    // query was accepted and is completely filled.
    if (req.get_param_value("type") != "12") return "応答形式(type)は 12 のみ対応しています";
    query.from = req.get_param_value("from");
    query.to = req.get_param_value("to");
    const auto from = parse_date(query.from);
    const auto to = parse_date(query.to);
    if (!from || !to) return "取得期間(from/to)の指定が正しくありません";
    // Comparing as text is enough here: parse_date has already accepted the value, and year-first
    // dates of fixed width sort as strings in calendar order.
    if (query.from < kFirstServiceDay) return "取得期間の開始日が提供開始日より前です";
    if (*from > *to) return "取得期間の開始日が終了日より後です";
    // The difference of two days leaves out one end, hence the added 1: the same day for from and
    // to gives 0 + 1 = 1.
    if ((*to - *from).count() + 1 > kMaxRangeDays) return "取得期間が50日を超えています";
    query.address = req.get_param_value("address");
    if (!query.address.empty() &&
        (!all_digits(query.address) || (query.address.size() != 2 && query.address.size() != 5))) {
        return "所在地(address)の指定が正しくありません";
    }
    // An absent kind yields no pieces and so no filter. An empty piece between commas, as in
    // "01,,02", is not one of the four codes and is refused.
    std::stringstream kinds(req.get_param_value("kind"));
    for (std::string kind; std::getline(kinds, kind, ',');) {
        if (kind != "01" && kind != "02" && kind != "03" && kind != "04") {
            return "法人種別(kind)の指定が正しくありません";
        }
        query.kinds.push_back(kind);
    }
    // Repeated codes are kept and counted, so five entries are refused even if they all name the
    // same kind.
    if (query.kinds.size() > 4) return "法人種別(kind)の指定が正しくありません";
    const auto divide = int_param(req, "divide", 1, 1, 99999);
    if (!divide) return "分割番号(divide)の指定が正しくありません";
    query.divide = *divide;
    return "";
}

// A missing element and a JSON null both take the fallback, while an explicit empty string is kept
// as it is. Values that are not strings are written as JSON text, so a number 13 becomes "13".
std::string text_of(const nlohmann::json& record, const char* element,
                    const std::string& fallback) {
    const auto it = record.find(element);
    if (it == record.end() || it->is_null()) return fallback;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The record with every element filled, or nothing when the query does not select it.
std::optional<std::vector<std::string>> select(const nlohmann::json& record, const Query& query) {
    // Entries that are not objects are skipped without an error.
    if (!record.is_object()) return std::nullopt;
    std::vector<std::string> values;
    for (const char* element : kElements) {
        const std::string name = element;
        // Defaults are filled in before any filter runs, so they take part in the matching: a
        // record without a kind is treated as "301" and is found by kind 03.
        const std::string fallback = name == "correct" || name == "hihyoji" ? "0"
                                     : name == "kind"                       ? "301"
                                     : name == "latest"                     ? "1"
                                     : name == "updateDate"                 ? query.to
                                                                            : "";
        values.push_back(text_of(record, element, fallback));
    }
    const std::string& updated = values[kUpdateDateAt];
    // Both ends are included. This is a text comparison, so a record's updateDate has to use the
    // same YYYY-MM-DD form as the query.
    if (updated < query.from || updated > query.to) return std::nullopt;
    const std::string& prefecture = values[kPrefectureCodeAt];
    if (!query.address.empty() && !prefecture.empty()) {
        // The first two digits are the prefecture and the other three the city: address 13101
        // needs prefectureCode "13" and cityCode "101", while 13 alone accepts every city.
        if (query.address.substr(0, 2) != prefecture) return std::nullopt;
        if (query.address.size() == 5 && query.address.substr(2) != values[kCityCodeAt]) {
            return std::nullopt;
        }
    }
    if (!query.kinds.empty()) {
        const std::string& kind = values[kKindAt];
        bool wanted = false;
        // A group is matched by its second digit against the first digit of the record's kind, so
        // "03" selects "301". A record whose kind is explicitly empty matches no group.
        for (const auto& group : query.kinds) wanted |= !kind.empty() && kind[0] == group[1];
        if (!wanted) return std::nullopt;
    }
    return values;
}

// Works character by character on the input, so the ampersand of an inserted entity is not escaped
// again. UTF-8 text passes through unchanged, because its multibyte sequences contain none of
// these ASCII characters.
std::string xml_escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// An empty value becomes a self-closing tag, so the element is still present in the reply. Only
// the value is escaped; the name must already be valid XML.
void add_element(std::string& xml, const char* indent, const std::string& name,
                 const std::string& value) {
    xml += indent;
    xml += value.empty() ? "<" + name + " />\n"
                         : "<" + name + ">" + xml_escaped(value) + "</" + name + ">\n";
}

void diff(Scenario& scenario, const httplib::Request& req, httplib::Response& res) {
    const auto config = service_config(scenario, "nta");
    // A missing parameter reads as empty and is refused before the id is compared with the
    // setting.
    if (req.get_param_value("id").empty() ||
        req.get_param_value("id") != text_setting(config, "app_id", kDefaultAppId)) {
        res.status = 403;
        res.set_content("アプリケーションIDが正しくありません", "text/plain; charset=UTF-8");
        return;
    }
    Query query;
    if (const auto fault = read_query(req, query); !fault.empty()) {
        res.status = 400;
        res.set_content(fault, "text/plain; charset=UTF-8");
        return;
    }
    std::vector<std::vector<std::string>> selected;
    for (const auto& record : config.value("corporations", nlohmann::json::array())) {
        if (auto values = select(record, query)) selected.push_back(std::move(*values));
    }
    // A configured size of zero or less is raised to 1, which keeps the division below defined.
    const std::size_t page_size = std::max(1, config.value("page_size", kDefaultPageSize));
    // Rounds up: 4001 records at 2000 per page give (4001 + 1999) / 2000 = 3 pages. An empty
    // selection still reports one page.
    const std::size_t pages =
        std::max<std::size_t>(1, (selected.size() + page_size - 1) / page_size);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corporations>\n";
    add_element(xml, "  ", "lastUpdateDate", text_setting(config, "last_update_date", query.to));
    // The total over all pages, not the number of records in this reply.
    add_element(xml, "  ", "count", std::to_string(selected.size()));
    add_element(xml, "  ", "divideNumber", std::to_string(query.divide));
    add_element(xml, "  ", "divideSize", std::to_string(pages));
    // divide counts from 1: page 2 at 2000 per page starts at index 2000. If that is past the
    // selection, the loop does not run and only the header elements are sent.
    const std::size_t first = (static_cast<std::size_t>(query.divide) - 1) * page_size;
    for (std::size_t i = first; i < selected.size() && i < first + page_size; ++i) {
        // Numbers run through the whole selection, so page 2 begins with 2001; a sequenceNumber
        // given in the configuration is replaced.
        selected[i][0] = std::to_string(i + 1);
        xml += "  <corporation>\n";
        for (std::size_t e = 0; e < std::size(kElements); ++e) {
            add_element(xml, "    ", kElements[e], selected[i][e]);
        }
        xml += "  </corporation>\n";
    }
    xml += "</corporations>\n";
    res.set_content(xml, "application/xml; charset=UTF-8");
}

}  // namespace

// The handler keeps a reference to scenario, which must therefore outlive the server's use of this
// route.
void mount_nta(httplib::Server& server, Scenario& scenario) {
    server.Get("/4/diff", [&scenario](const httplib::Request& req, httplib::Response& res) {
        diff(scenario, req, res);
    });
}

}  // namespace fakes
