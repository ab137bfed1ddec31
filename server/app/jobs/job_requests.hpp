#pragma once
// Checking and normalising requests for collection jobs, shared by the job API and the schedules
// (which check again every time they fire, so a key deleted since is noticed).
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/db/unit_of_work.hpp"
#include "app/jobs/job_params.hpp"

namespace kovanta {

// A request that cannot be accepted; the message is a whole sentence shown to the user as is.
class JobRequestError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kSourcePlaces = "マップ検索";
inline constexpr const char* kSourceNta = "国税庁API";
inline constexpr const char* kSourceNews = "ニュース";
inline constexpr const char* kSourceCsv = "CSV取込";
inline constexpr const char* kSourceGenerate = "AI生成";

inline constexpr const char* kSerperKeyLabel = "Serper のAPIキー";
inline constexpr const char* kGeminiKeyLabel = "Gemini のAPIキー";
inline constexpr const char* kNtaKeyLabel = "国税庁アプリケーションID";
inline constexpr const char* kGeminiNewsKeyLabel =
    "Gemini のAPIキー（記事から企業名を取り出すのに使います）";

// The 47 prefectures that registry jobs accept, with their two-digit registry codes.
const std::map<std::string, std::string>& pref_codes();
// Registration events and their process codes.
const std::map<std::string, std::string>& trigger_codes();
// News periods and their labels.
const std::map<std::string, std::string>& news_periods();
// Weekday names from Monday.
extern const char* const kWeekdays[7];

// Throws JobRequestError "{label}が未登録です（…）" when the tenant has no stored value for `key`
// (a key still waiting to be issued counts as missing).
void require_key(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& key,
                 const std::string& label);

// The condition text and the normalised parameters of a request.
using BuiltRequest = std::pair<std::string, JobParams>;
using RequestBuilder = std::function<BuiltRequest(db::UnitOfWork&, const std::string& tenant_id,
                                                  const nlohmann::json& raw)>;

BuiltRequest build_places(db::UnitOfWork& uow, const std::string& tenant_id,
                          const nlohmann::json& raw);
BuiltRequest build_nta(db::UnitOfWork& uow, const std::string& tenant_id,
                       const nlohmann::json& raw);
BuiltRequest build_news(db::UnitOfWork& uow, const std::string& tenant_id,
                        const nlohmann::json& raw);

// The builder of a collection source, or null for a source without one.
const RequestBuilder* builder_for(const std::string& source);

}  // namespace kovanta
