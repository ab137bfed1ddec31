/*
 * Joins a fixed table of services with a tenant's rows in credentials and writes one JSON object
 * per service. The table drives the output, so a service without a stored row still appears, with
 * empty texts and the status 未設定. The list and the single view both go through write_one, which
 * runs one query per service and hands the row, or null, to write_service.
 */
#include "app/views/service_views.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/services/oauth/provider.hpp"
#include "app/views/column_writer.hpp"

namespace kovanta {

const std::array<ServiceMeta, 6> kServiceMeta = {{
    {"serper", "Serper（検索API）", "マップ検索・公式サイト特定", true,
     "https://serper.dev/api-key"},
    {"gemini", "Gemini API", "企業分析・メール/フォーム文/架電メモの生成", false,
     "https://aistudio.google.com/app/apikey"},
    {"nta", "国税庁 法人番号API", "新規設立・本店移転の取得", false,
     "https://www.houjin-bangou.nta.go.jp/webapi/"},
    {"smtp", "送信用メール（SMTP）", "メールの随時配信（アプリパスワード）", false, ""},
    {"gmail", "Gmail 連携", "Googleアカウントから送信（OAuth）", false, ""},
    {"m365", "Microsoft 365 連携", "Outlook / Microsoft 365 から送信（OAuth）", false, ""},
}};

namespace {

// `row` must stand on a result of write_one's SELECT, since columns are read by position: 1
// encrypted_value, 2 masked, 3 status, 4 last_checked_at, 5 message.
void write_service(JsonWriter& w, const ServiceMeta& meta, SQLite::Statement* row) {
    const bool oauth = meta.key == "gmail" || meta.key == "m365";
    w.StartObject();
    key(w, "key");
    write_string(w, meta.key);
    key(w, "name");
    write_string(w, meta.name);
    key(w, "purpose");
    write_string(w, meta.purpose);
    key(w, "required");
    w.Bool(meta.required);
    key(w, "guideUrl");
    write_string(w, meta.guide_url);
    key(w, "configured");
    // A row alone is not enough: the encrypted value must be neither NULL nor zero bytes long. The
    // value itself is not written out.
    w.Bool(row && !row->getColumn(1).isNull() && row->getColumn(1).getBytes() > 0);
    key(w, "maskedKey");
    row ? put_text(w, row->getColumn(2)) : write_string(w, "");
    key(w, "lastCheckedAt");
    row ? put_text(w, row->getColumn(4)) : write_string(w, "");
    key(w, "status");
    if (row && !row->getColumn(3).isNull()) {
        put_text(w, row->getColumn(3));
    } else {
        write_string(w, "未設定");
    }
    key(w, "message");
    row ? put_text(w, row->getColumn(5)) : write_string(w, "");
    key(w, "oauth");
    w.Bool(oauth);
    key(w, "available");
    w.Bool(oauth ? oauth::oauth_client_available(meta.key) : true);
    w.EndObject();
}

void write_one(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id,
               const ServiceMeta& meta) {
    SQLite::Statement q(db,
                        "SELECT key, encrypted_value, masked, status, last_checked_at, message "
                        "FROM credentials WHERE tenant_id = ? AND key = ?");
    q.bind(1, tenant_id);
    q.bind(2, std::string(meta.key));
    write_service(w, meta, q.executeStep() ? &q : nullptr);
}

}  // namespace

void services_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id) {
    w.StartArray();
    for (const auto& meta : kServiceMeta) write_one(w, db, tenant_id, meta);
    w.EndArray();
}

std::string service_view(SQLite::Database& db, const std::string& tenant_id, std::string_view key) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    for (const auto& meta : kServiceMeta) {
        // A key outside the table writes nothing, which leaves an empty string rather than JSON.
        if (meta.key == key) write_one(w, db, tenant_id, meta);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace kovanta
