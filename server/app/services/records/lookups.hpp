#pragma once
// Record lookups of request handling: a record that does not exist, or belongs to another tenant,
// is answered 404 with the record kind's own sentence.
#include "app/access/ctx.hpp"
#include "app/db/records/company.hpp"
#include "app/db/records/contact.hpp"
#include "app/db/records/message.hpp"
#include "app/db/records/suppression.hpp"

namespace kovanta {

db::Company company_or_404(Ctx& ctx, const std::string& id);
db::Contact contact_or_404(Ctx& ctx, const std::string& id);
db::Message message_or_404(Ctx& ctx, const std::string& id);
db::Suppression suppression_or_404(Ctx& ctx, const std::string& id);

}  // namespace kovanta
