/*
 * Turns loosely typed request JSON into a condition text for people and normalised JobParams for
 * the pipelines, or throws JobRequestError with a message for the user. builder_for picks the
 * builder by source label; each builder checks required fields and service keys, brings numbers
 * and choices into range, and fills in defaults. The lookup tables here serve both the checks and
 * the texts, and are built once and never changed. Builders only read from the database, so a
 * request can be checked again at any time.
 */
#include "app/jobs/job_requests.hpp"

#include <algorithm>
#include <vector>

#include "app/db/records/credential.hpp"
#include "app/jobs/json_fields.hpp"
#include "leadgen/text/joined.hpp"
#include "leadgen/text/trim.hpp"

namespace kovanta {

namespace {

using json_fields::flag;
using json_fields::text;
using json_fields::texts;
using json_fields::whole;
using nlohmann::json;

// Trims each item and drops those left empty, keeping order and duplicates: " 神戸市 " and "" become
// the single item "神戸市".
std::vector<std::string> cleaned(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        auto value = leadgen::trim(item);
        if (!value.empty()) out.push_back(std::move(value));
    }
    return out;
}

}  // namespace

// A code comes from the position in the list, so moving or inserting a name would shift every code
// after it. 兵庫県 stands 28th and gets "28".
const std::map<std::string, std::string>& pref_codes() {
    // The registry's two-digit codes are the JIS X 0401 order of the prefectures.
    static const char* const kPrefectures[] = {
        "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県",   "福島県", "茨城県",
        "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
        "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県",   "愛知県", "三重県",
        "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
        "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",   "高知県", "福岡県",
        "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};
    static const std::map<std::string, std::string> codes = [] {
        std::map<std::string, std::string> out;
        int number = 1;
        for (const char* name : kPrefectures) {
            // Codes are two-character texts, so numbers below ten need the leading zero: 1 becomes
            // "01".
            out.emplace(name, (number < 10 ? "0" : "") + std::to_string(number));
            ++number;
        }
        return out;
    }();
    return codes;
}

const std::map<std::string, std::string>& trigger_codes() {
    static const std::map<std::string, std::string> codes = {
        {"新規設立", "01"}, {"本店移転", "12"}, {"商号変更", "11"}};
    return codes;
}

const std::map<std::string, std::string>& news_periods() {
    static const std::map<std::string, std::string> periods = {
        {"day", "過去1日"}, {"week", "過去1週間"}, {"month", "過去1か月"}};
    return periods;
}

// Index 0 is Monday, the same numbering schedules use for their weekday.
const char* const kWeekdays[7] = {"月", "火", "水", "木", "金", "土", "日"};

void require_key(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& key,
                 const std::string& label) {
    const auto stored = db::find_credential(uow.db(), tenant_id, key);
    if (!stored || stored->encrypted_value.empty()) {
        throw JobRequestError(label + "が未登録です（設定 → 外部サービスで登録してください）");
    }
}

// The two lists are checked before any key, so an incomplete form is reported first even to a
// tenant without keys.
BuiltRequest build_places(db::UnitOfWork& uow, const std::string& tenant_id, const json& raw) {
    const auto keywords = texts(raw, "keywords");
    const auto areas = texts(raw, "areas");
    if (keywords.empty() || areas.empty()) {
        throw JobRequestError("業種キーワードと地域を指定してください");
    }
    require_key(uow, tenant_id, "serper", kSerperKeyLabel);
    // Only an explicit true asks for the Gemini key here. A request without the field passes with
    // the Serper key alone, while the stored value below defaults to true.
    if (flag(raw, "ai", false)) require_key(uow, tenant_id, "gemini", kGeminiKeyLabel);
    // Out-of-range page counts are adjusted, not refused: 9 becomes 5 and 0 becomes 1. The
    // condition text shows the adjusted number.
    const long long pages = std::clamp(whole(raw, "pages", 1), 1LL, 5LL);

    JobParams params{PlacesParams{keywords, areas, pages, flag(raw, "excludeBranches", true)},
                     flag(raw, "ai", true), text(raw, "profileId", ""), ""};
    std::string condition = leadgen::joined(keywords, "・") + " × " + std::to_string(areas.size()) +
                            "地域 × " + std::to_string(pages) + "ページ";
    return {std::move(condition), std::move(params)};
}

BuiltRequest build_nta(db::UnitOfWork& uow, const std::string& tenant_id, const json& raw) {
    require_key(uow, tenant_id, "nta", kNtaKeyLabel);
    const std::string prefecture = text(raw, "prefecture", "兵庫県");
    // The full name has to match exactly: "東京" is refused, "東京都" gives "13".
    const auto code = pref_codes().find(prefecture);
    if (code == pref_codes().end()) throw JobRequestError("未対応の都道府県です");
    auto triggers = texts(raw, "triggers");
    // The default events apply only when the request holds no trigger texts at all; a list of
    // unknown names is not replaced.
    if (triggers.empty()) triggers = {"新規設立", "本店移転"};
    const long long days = std::clamp(whole(raw, "days", 7), 1LL, 365LL);
    std::vector<std::string> process_codes;
    // Names without a code are left out of process_codes but stay in triggers and in the
    // condition: 商号変更 and 合併 give just "11". If no name is known the result is an empty list,
    // which is distinct from the nullopt that means default events.
    for (const auto& trigger : triggers) {
        if (const auto known = trigger_codes().find(trigger); known != trigger_codes().end()) {
            process_codes.push_back(known->second);
        }
    }
    JobParams params{RegistryParams{prefecture, triggers, days, code->second, process_codes},
                     flag(raw, "ai", true), text(raw, "profileId", ""), ""};
    std::string condition = prefecture + " / " + leadgen::joined(triggers, "・") + " / 過去" +
                            std::to_string(days) + "日";
    return {std::move(condition), std::move(params)};
}

BuiltRequest build_news(db::UnitOfWork& uow, const std::string& tenant_id, const json& raw) {
    const auto areas = cleaned(texts(raw, "areas"));
    const auto events = cleaned(texts(raw, "events"));
    if (areas.empty() || events.empty()) {
        throw JobRequestError("地域と出来事のキーワードを指定してください");
    }
    // Counted after cleaning, so blank entries do not use up the limit, but duplicates do: 5 × 6 =
    // 30 passes, 6 × 6 = 36 is refused.
    if (areas.size() * events.size() > 30) {
        throw JobRequestError("検索回数が多すぎます（地域 × キーワードは30通りまで）");
    }
    require_key(uow, tenant_id, "serper", kSerperKeyLabel);
    // Needed whatever the ai flag says, since company names are taken out of the articles with it.
    require_key(uow, tenant_id, "gemini", kGeminiNewsKeyLabel);
    std::string period = text(raw, "period", "week");
    // An unknown period falls back to a week; this also guarantees that the at() lookup in the
    // condition below finds its label.
    if (!news_periods().contains(period)) period = "week";

    JobParams params{NewsParams{areas, events, period}, flag(raw, "ai", true),
                     text(raw, "profileId", ""), ""};
    std::string condition = "ニュース / " + leadgen::joined(areas, "・") + " / " +
                            leadgen::joined(events, "・") + " / " + news_periods().at(period);
    return {std::move(condition), std::move(params)};
}

// The pointer refers into a static map, so it stays valid for the whole run and the caller must
// not delete it.
const RequestBuilder* builder_for(const std::string& source) {
    static const std::map<std::string, RequestBuilder> builders = {
        {kSourcePlaces, build_places}, {kSourceNta, build_nta}, {kSourceNews, build_news}};
    const auto it = builders.find(source);
    return it == builders.end() ? nullptr : &it->second;
}

}  // namespace kovanta
