#include "app/access/activity_log.hpp"

#include "app/db/stamps.hpp"

namespace kovanta {

std::string utf8_prefix(const std::string& text, size_t max_chars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {  // first byte of a code point
            if (chars == max_chars) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

db::Activity log_activity(db::UnitOfWork& uow, const std::string& tenant_id,
                          const std::optional<std::string>& company_id, const std::string& type,
                          const std::string& detail, const std::string& user) {
    db::Activity activity{new_id(), tenant_id, company_id, now_str(), user, type,
                          utf8_prefix(detail, kActivityDetailMax)};
    db::insert_activity(uow.db(), activity);
    return activity;
}

}  // namespace kovanta
