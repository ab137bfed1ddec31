/*
 * Turns a search that may find nothing into either the record or an ApiError 404, so callers can
 * use the result without testing it. Each lookup searches under the context's tenant id and leaves
 * the check to found_or_404.
 */
#include "app/services/records/lookups.hpp"

#include "app/errors/api_error.hpp"

namespace kovanta {

namespace {
// Takes the optional by value so that the record can be moved out of it, not copied.
template <typename Record>
Record found_or_404(std::optional<Record> record, const char* detail) {
    if (!record) throw ApiError(404, detail);
    return std::move(*record);
}
}  // namespace

db::Company company_or_404(Ctx& ctx, const std::string& id) {
    return found_or_404(db::find_company(ctx.db.db(), ctx.tenant.id, id), "企業が見つかりません");
}

db::Contact contact_or_404(Ctx& ctx, const std::string& id) {
    return found_or_404(db::find_contact(ctx.db.db(), ctx.tenant.id, id), "連絡先が見つかりません");
}

db::Message message_or_404(Ctx& ctx, const std::string& id) {
    return found_or_404(db::find_message(ctx.db.db(), ctx.tenant.id, id), "文面が見つかりません");
}

db::Suppression suppression_or_404(Ctx& ctx, const std::string& id) {
    return found_or_404(db::find_suppression(ctx.db.db(), ctx.tenant.id, id), "見つかりません");
}

}  // namespace kovanta
