/*
 * Converts job parameters between stored JSON and typed structs. read_job_params picks the struct
 * by source name, and job_params_json visits whichever struct is held and writes the same keys
 * back, so the two directions have to change together. The fields common to all sources sit beside
 * the source's own keys in one flat object. CSV rows also carry their original columns, so that
 * columns without a typed field survive the round trip.
 */
#include "app/jobs/job_params.hpp"

#include "app/jobs/job_requests.hpp"
#include "app/jobs/json_fields.hpp"

namespace kovanta {

namespace {

using json_fields::flag;
using json_fields::text;
using json_fields::texts;
using json_fields::whole;
using nlohmann::json;

SourceParams read_source(const std::string& source, const json& stored) {
    if (source == kSourcePlaces) {
        // Filled by position: keywords and areas have the same type, so swapping them would still
        // compile.
        return PlacesParams{texts(stored, "keywords"), texts(stored, "areas"),
                            whole(stored, "pages", 1), flag(stored, "excludeBranches", true)};
    }
    if (source == kSourceNta) {
        RegistryParams p{text(stored, "prefecture"), texts(stored, "triggers"),
                         whole(stored, "days", 7), text(stored, "areaCode", "28"), std::nullopt};
        // An absent list stays distinct from an empty one: the optional remains unset and the
        // writer then omits the key.
        if (stored.contains("processCodes")) p.process_codes = texts(stored, "processCodes");
        return p;
    }
    if (source == kSourceNews) {
        return NewsParams{texts(stored, "areas"), texts(stored, "events"),
                          text(stored, "period", "week")};
    }
    if (source == kSourceCsv) {
        CsvParams p{text(stored, "filename"), {}};
        if (const auto rows = stored.find("rows"); rows != stored.end() && rows->is_array()) {
            for (const auto& row : *rows) {
                // Entries that are not objects are dropped, so later rows move up.
                if (!row.is_object()) continue;
                p.rows.push_back(csv_row_of(row));
            }
        }
        return p;
    }
    if (source == kSourceGenerate) {
        GenerationParams p;
        if (const auto ids = stored.find("companyIds"); ids != stored.end() && ids->is_array()) {
            // A non-text id stays in its place as an empty one, which the job skips as unknown.
            for (const auto& id : *ids)
                p.company_ids.push_back(id.is_string() ? id.get<std::string>() : "");
        }
        return p;
    }
    // An unknown source is no error; its own keys are lost, while the common fields are still
    // read.
    return std::monostate{};
}

// Visited with the variant, so a new alternative does not compile without an overload here. A
// missing branch in read_source gives no such warning. The reference ties the writer to the
// caller's object.
struct SourceWriter {
    json& out;
    void operator()(std::monostate) const {}
    void operator()(const PlacesParams& p) const {
        out["keywords"] = p.keywords;
        out["areas"] = p.areas;
        out["pages"] = p.pages;
        out["excludeBranches"] = p.exclude_branches;
    }
    void operator()(const RegistryParams& p) const {
        out["prefecture"] = p.prefecture;
        out["triggers"] = p.triggers;
        out["days"] = p.days;
        out["areaCode"] = p.area_code;
        if (p.process_codes) out["processCodes"] = *p.process_codes;
    }
    void operator()(const NewsParams& p) const {
        out["areas"] = p.areas;
        out["events"] = p.events;
        out["period"] = p.period;
    }
    void operator()(const CsvParams& p) const {
        out["filename"] = p.filename;
        out["rows"] = json::array();
        for (const auto& row : p.rows) {
            // Starts from the uploaded columns, so extras such as memo are kept, and the typed
            // fields are laid over them.
            json columns = row.columns.is_object() ? row.columns : json::object();
            // A column the file did not have stays absent, as it was uploaded.
            const auto put = [&](const char* key, const std::string& value) {
                // With columns {"name": "A"}, an empty phone adds nothing but a filled url is
                // added; an empty name would overwrite "A", because the key exists.
                if (!value.empty() || columns.contains(key)) columns[key] = value;
            };
            put("name", row.name);
            put("address", row.address);
            put("url", row.url);
            put("phone", row.phone);
            put("industry", row.industry);
            out["rows"].push_back(std::move(columns));
        }
    }
    void operator()(const GenerationParams& p) const { out["companyIds"] = p.company_ids; }
};

}  // namespace

// Keeps the whole object next to the extracted fields; SourceWriter builds the stored row from it.
CsvRow csv_row_of(const json& columns) {
    return {text(columns, "name"),  text(columns, "address"),  text(columns, "url"),
            text(columns, "phone"), text(columns, "industry"), columns};
}

JobParams read_job_params(const std::string& source, const json& stored) {
    return {read_source(source, stored), flag(stored, "ai", false), text(stored, "profileId"),
            text(stored, "userId")};
}

json job_params_json(const JobParams& params) {
    json out = json::object();
    std::visit(SourceWriter{out}, params.source);
    // A generation job always analyses; its rows never carried the flag.
    if (!std::holds_alternative<GenerationParams>(params.source)) out["ai"] = params.ai;
    // The profile id is written even when empty, the user id only when set.
    out["profileId"] = params.profile_id;
    if (!params.user_id.empty()) out["userId"] = params.user_id;
    return out;
}

}  // namespace kovanta
