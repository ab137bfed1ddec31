/*
 * Builds the sender's footer from the tenant record and appends it to a message body; address and
 * contact lines appear only when there is something to put in them.
 */
#include "app/services/send_queue/footer.hpp"

namespace kovanta {

std::string footer(const db::Tenant& tenant) {
    std::string text = "\n――――――――――――――――――――\n送信者: " + tenant.name;
    if (!tenant.address.empty()) text += "\n住所: " + tenant.address;
    if (!tenant.phone.empty() || !tenant.email.empty()) {
        // A phone without an e-mail would leave the joining space at the end, so it is trimmed.
        std::string contact = "連絡先: " + tenant.phone + " " + tenant.email;
        while (!contact.empty() && contact.back() == ' ') contact.pop_back();
        text += "\n" + contact;
    }
    return text +
           "\n今後このようなご案内が不要な場合は、お手数ですが本メールに「配信停止」とご返信くださ"
           "い。";
}

std::string body_with_footer(const std::string& body, const db::Tenant& tenant) {
    return body + "\n" + footer(tenant);
}

}  // namespace kovanta
