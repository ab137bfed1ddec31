/*
 * Parses raw mail bytes with GMime and copies what the reply check needs into a ReplyMessage that
 * owns its strings, so no GMime object outlives read_reply. Sender and subject are filled first
 * because the test for machine-written mail reads them from the result. The same path serves a
 * bare header block and a whole message.
 */
#include "app/services/replies/reply_message.hpp"

#include <gmime/gmime.h>

#include <memory>

#include "app/services/mail/gmime_library.hpp"
#include "app/services/replies/reply_text.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::replies {

namespace {

// Releases GMime objects, which are GObjects, when their GPtr goes out of scope. Use it only for
// references the caller owns; parts, headers and address lists obtained from a message still
// belong to that message.
struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref>;

// A missing header and a blank one both come back as an empty string, so callers need no null
// check.
std::string header(GMimeObject* object, const char* name) {
    const char* value = g_mime_object_get_header(object, name);
    return value ? leadgen::trim(value) : std::string();
}

std::string lower_trimmed(std::string_view text) {
    return leadgen::utf8_to_lower(leadgen::trim(text));
}

// Appends to ids without removing duplicates, so an id named in both In-Reply-To and References
// appears twice, in header order.
void add_ids(const std::string& value, std::vector<std::string>& ids) {
    if (value.empty()) return;
    GMimeReferences* refs = g_mime_references_parse(nullptr, value.c_str());
    if (!refs) return;
    for (int i = 0; i < g_mime_references_length(refs); ++i) {
        ids.emplace_back(g_mime_references_get_message_id(refs, i));
    }
    g_mime_references_free(refs);
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    for (const auto prefix : prefixes) {
        // substr clamps to the text's length, so a text shorter than the prefix compares unequal
        // instead of reading past its end.
        if (text.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

// Auto-Submitted (RFC 3834) and the fields and subjects that common auto-responders use instead;
// a null return path or a mailer daemon is a delivery report, which the bounce reading handles.
bool written_by_a_machine(GMimeMessage* message, const ReplyMessage& m) {
    auto* object = GMIME_OBJECT(message);
    const auto submitted = lower_trimmed(header(object, "Auto-Submitted"));
    // "no" is the standard's value for mail a person wrote; any other value, such as auto-replied,
    // marks a machine.
    if (!submitted.empty() && submitted != "no") return true;
    for (const char* name : {"X-Autoreply", "X-Autorespond", "List-Id"}) {
        if (!header(object, name).empty()) return true;
    }
    const auto precedence = lower_trimmed(header(object, "Precedence"));
    if (precedence == "bulk" || precedence == "junk" || precedence == "list" ||
        precedence == "auto_reply") {
        return true;
    }
    const auto return_path = leadgen::trim(header(object, "Return-Path"));
    if (return_path == "<>") return true;
    // Relies on m.from being filled already and in lower case, as the prefixes are.
    if (starts_with_any(m.from, {"mailer-daemon@", "postmaster@", "no-reply@", "noreply@"})) {
        return true;
    }
    // A header block alone may yield no part, hence the null check; the Content-Type is enough to
    // recognise a report without its body.
    GMimeObject* body = g_mime_message_get_mime_part(message);
    if (body &&
        g_mime_content_type_is_type(g_mime_object_get_content_type(body), "multipart", "report")) {
        return true;
    }
    const auto subject = lower_trimmed(m.subject);
    return starts_with_any(
        subject, {"自動返信", "自動応答", "【自動返信】", "[自動返信]", "不在", "automatic reply",
                  "auto:", "auto-reply", "autoreply", "out of office", "out of the office"});
}

// The first text/plain part that is not an attachment, else the first text/html one.
std::string body_text(GMimeMessage* message) {
    GMimeTextPart* plain = nullptr;
    GMimeTextPart* html = nullptr;
    GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(message));
    // continue jumps to the loop condition, which moves the iterator on, so a skipped part does
    // not repeat. The walk ends at the first plain part; an HTML part seen earlier is kept only as
    // the fallback, so in multipart/alternative plain text wins in either order.
    do {
        GMimeObject* part = g_mime_part_iter_get_current(iter);
        if (!part || !GMIME_IS_TEXT_PART(part)) continue;
        if (GMIME_IS_PART(part) && g_mime_part_is_attachment(GMIME_PART(part))) continue;
        GMimeContentType* type = g_mime_object_get_content_type(part);
        if (!plain && g_mime_content_type_is_type(type, "text", "plain"))
            plain = GMIME_TEXT_PART(part);
        if (!html && g_mime_content_type_is_type(type, "text", "html"))
            html = GMIME_TEXT_PART(part);
    } while (!plain && g_mime_part_iter_next(iter));
    g_mime_part_iter_free(iter);
    GMimeTextPart* chosen = plain ? plain : html;
    if (!chosen) return {};
    // GMime hands over an allocated string here, to be released with g_free.
    std::unique_ptr<char, decltype(&g_free)> text(g_mime_text_part_get_text(chosen), g_free);
    if (!text) return {};
    std::string result = text.get();
    // Text that is still not valid UTF-8 after decoding is dropped, so the code that splits it
    // into words is not given broken characters.
    if (!leadgen::is_valid_utf8(result)) return {};
    return chosen == plain ? result : html_to_text(result);
}

}  // namespace

ReplyMessage read_reply(std::string_view bytes) {
    // The library must be initialised before the first GMime call.
    mail::ensure_gmime();
    ReplyMessage m;
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message) return m;
    auto* object = GMIME_OBJECT(message.get());
    if (InternetAddressList* from = g_mime_message_get_from(message.get())) {
        // Takes the first mailbox with a non-empty address; group entries are passed over. With
        // none, from stays empty and check_reply does not treat the message as a reply.
        for (int i = 0; i < internet_address_list_length(from) && m.from.empty(); ++i) {
            InternetAddress* address = internet_address_list_get_address(from, i);
            if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
                m.from = lower_trimmed(
                    internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
            }
        }
    }
    if (const char* subject = g_mime_message_get_subject(message.get())) m.subject = subject;
    if (const char* id = g_mime_message_get_message_id(message.get())) m.message_id = id;
    add_ids(header(object, "In-Reply-To"), m.answers);
    add_ids(header(object, "References"), m.answers);
    // Must come after from and subject are set, since both are inspected.
    m.automatic = written_by_a_machine(message.get(), m);
    m.text = body_text(message.get());
    return m;
}

}  // namespace kovanta::replies
