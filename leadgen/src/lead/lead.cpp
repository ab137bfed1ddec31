/*
 * Builds what others need from a lead: its address forms, its identity key and its spreadsheet
 * row. The row reads the plain fields directly, joins lists into one cell, and takes the AI
 * analysis through helpers that turn missing or null values into empty text. Of the methods here,
 * only add_error changes the lead.
 */
#include "leadgen/lead/lead.hpp"

#include <cstdio>
#include <string_view>

namespace leadgen {
namespace {

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// Text of one analysis value as a spreadsheet cell: strings as they are, null as empty.
std::string cell_text(const nlohmann::json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    // ensure_ascii is false, so Japanese text stays readable, and invalid UTF-8 is replaced where
    // the default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string analysis_text(const nlohmann::json& analysis, const char* key) {
    if (!analysis.is_object()) return "";
    auto it = analysis.find(key);
    return it == analysis.end() ? "" : cell_text(*it);
}

std::string analysis_list(const nlohmann::json& analysis, const char* key) {
    if (!analysis.is_object()) return "";
    auto it = analysis.find(key);
    if (it == analysis.end()) return "";
    // A single value where a list belongs is shown as it is rather than lost.
    if (!it->is_array()) return cell_text(*it);
    std::vector<std::string> items;
    for (const auto& item : *it) items.push_back(cell_text(item));
    return join(items, " / ");
}

// Rounded to two decimals, without trailing zeros: 0 → "0", 1.5 → "1.5", 12.345 → "12.35".
std::string yen_text(double yen) {
    char buffer[64];
    // The two decimals guarantee a point, where the removal of zeros stops at the latest: 100.00
    // becomes "100", not "1". A small negative such as -0.001 prints as -0.00 and is reduced to
    // "-0", hence the last test.
    std::snprintf(buffer, sizeof buffer, "%.2f", yen);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

}  // namespace

std::string Lead::address() const { return prefecture + city + street; }

std::string Lead::area_hint() const { return prefecture + city; }

// Takes the first identifier that is filled in. The prefixes keep a place ID and a name from
// colliding; with neither number nor ID, a changed name or address gives a different key.
std::string Lead::lead_key() const {
    if (!corporate_number.empty()) return corporate_number;
    if (!place_id.empty()) return "place:" + place_id;
    return "name:" + name + "|" + address();
}

void Lead::add_error(std::string message) { errors.push_back(std::move(message)); }

LeadRow Lead::to_row() const {
    const std::string process = process_code.empty() ? "" : process_code + ":" + process_label;
    // The order here is the column order. Lists are joined with " / ", errors with " | ".
    return {
        {"取得元", source},
        {"検索条件", source_detail},
        {"法人番号", corporate_number},
        {"企業名", name},
        {"業種", category},
        {"処理区分", process},
        {"イベント", event_label},
        {"変更年月日", change_date},
        {"更新年月日", update_date},
        {"法人種別", kind_label},
        {"郵便番号", post_code},
        {"新所在地", address()},
        {"公式URL", official_url},
        {"検索スコア", std::to_string(search_score)},
        {"サイトタイトル", site_title},
        {"電話番号", join(phone_numbers, " / ")},
        {"FAX番号", join(fax_numbers, " / ")},
        {"メールアドレス", join(emails, " / ")},
        {"問い合わせフォーム", join(contact_form_urls, " / ")},
        {"営業お断り表記", sales_refusal},
        {"エンリッチ状態", enrichment_status},
        {"事業概要(AI分析)", analysis_text(analysis, "business_summary")},
        {"想定課題(AI分析)", analysis_list(analysis, "pain_points")},
        {"分析の確度", analysis_text(analysis, "confidence")},
        {"架電メモ", call_memo},
        {"メール件名", email_subject},
        {"メール本文", email_body},
        {"フォーム件名", form_subject},
        {"フォーム本文", form_body},
        {"生成状態", generation_status},
        {"API料金目安(円)", yen_text(api_cost_jpy)},
        {"エラー", join(errors, " | ")},
    };
}

}  // namespace leadgen
