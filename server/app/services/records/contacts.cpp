/*
 * Adds, edits and deletes the contact persons of a company. Adding and editing share
 * apply_contact, which trims and checks the whole input before it touches the record, so a
 * rejected input leaves the record as it was. Each operation then logs an activity under the
 * company that names the contact by department and title only.
 */
#include "app/services/records/contacts.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/stamps.hpp"
#include "app/errors/api_error.hpp"
#include "app/services/records/lookups.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

// Something without "@" and white space, "@", then such a part with a dot that is neither its
// first nor its last character.
bool looks_like_mail_address(const std::string& email) {
    // The second search starts behind the first "@", so an address with two of them is refused, as
    // is one that begins with it.
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) {
        return false;
    }
    if (leadgen::has_space(email)) return false;
    const std::string_view domain = std::string_view(email).substr(at + 1);
    // The dot needs a character on both sides: "x.jp" passes at i = 1, while ".jp" and "jp." fail.
    // Writing i + 1 < size() instead of subtracting from size() keeps an empty domain, as in "a@",
    // from wrapping around.
    for (size_t i = 1; i + 1 < domain.size(); ++i) {
        if (domain[i] == '.') return true;
    }
    return false;
}

void apply_contact(db::Contact& contact, const ContactIn& in) {
    // The values fill ContactIn by position, so this list must follow the order in which the
    // struct declares its fields.
    ContactIn t{leadgen::trim(in.name),  leadgen::trim(in.department), leadgen::trim(in.title),
                leadgen::trim(in.phone), leadgen::trim(in.email),      leadgen::trim(in.note)};
    // Tested after trimming, so a field of blanks counts as empty. A department, title or note
    // alone is not enough.
    if (t.name.empty() && t.phone.empty() && t.email.empty()) {
        throw ApiError(400, "氏名・電話番号・メールアドレスのいずれかを入力してください");
    }
    if (!t.email.empty() && !looks_like_mail_address(t.email)) {
        throw ApiError(400, "メールアドレスの形式が正しくありません");
    }
    // Limits are compared with utf8_length, not with the byte size: a name of 100 kanji takes 300
    // bytes and still fits. The pointers refer to t, which outlives the table.
    const std::pair<const std::string*, size_t> limits[] = {
        {&t.name, 100}, {&t.department, 100}, {&t.title, 100}, {&t.phone, 50}, {&t.email, 200}};
    for (const auto& [value, limit] : limits) {
        if (leadgen::utf8_length(*value) > limit) {
            throw ApiError(400, "入力が長すぎます（" + std::to_string(limit) + "文字まで）");
        }
    }
    contact.name = t.name;
    contact.department = t.department;
    contact.title = t.title;
    contact.phone = t.phone;
    contact.email = t.email;
    contact.note = t.note;
}

}  // namespace

std::string contact_label(const std::string& department, const std::string& title) {
    if (department.empty() && title.empty()) return "担当者";
    if (department.empty()) return title;
    if (title.empty()) return department;
    return department + " " + title;
}

// The company is looked up before the input is checked, so an unknown company gives 404 even when
// the fields are invalid too.
std::string add_contact(Ctx& ctx, const std::string& company_id, const ContactIn& in) {
    const auto company = company_or_404(ctx, company_id);
    db::Contact contact;
    apply_contact(contact, in);
    // Id, tenant, company and creation time are set here and cannot come from the input.
    contact.id = new_id();
    contact.tenant_id = ctx.tenant.id;
    contact.company_id = company.id;
    contact.created_at = now_str();
    db::insert_contact(ctx.db.db(), contact);
    log_activity(ctx.db, ctx.tenant.id, company.id, "連絡先",
                 "連絡先を追加（" + contact_label(contact.department, contact.title) + "）",
                 ctx.user.name);
    return contact.id;
}

// The loaded record keeps its id, company and creation time, since apply_contact sets only the six
// input fields. The label in the history is the one after the edit.
void update_contact(Ctx& ctx, const std::string& contact_id, const ContactIn& in) {
    auto contact = contact_or_404(ctx, contact_id);
    apply_contact(contact, in);
    db::update_contact(ctx.db.db(), contact);
    log_activity(ctx.db, ctx.tenant.id, contact.company_id, "連絡先",
                 "連絡先を編集（" + contact_label(contact.department, contact.title) + "）",
                 ctx.user.name);
}

// The loaded copy supplies the company and the label for the history, and also proves that the
// contact belongs to this tenant before the delete.
void delete_contact(Ctx& ctx, const std::string& contact_id) {
    const auto contact = contact_or_404(ctx, contact_id);
    log_activity(ctx.db, ctx.tenant.id, contact.company_id, "連絡先",
                 "連絡先を削除（" + contact_label(contact.department, contact.title) + "）",
                 ctx.user.name);
    db::delete_contact(ctx.db.db(), ctx.tenant.id, contact.id);
}

}  // namespace kovanta
