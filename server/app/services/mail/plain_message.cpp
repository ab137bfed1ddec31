/*
 * Builds a complete mail as one string of bytes with GMime, and supplies the host name and
 * Message-ID for it. Headers are set first, then the text part, and the whole is written to an
 * in-memory stream whose bytes are the result. GMime objects are reference-counted and held in
 * smart pointers, so leaving the function by any path releases them. Both functions that use GMime
 * call ensure_gmime() first.
 */
#include "app/services/mail/plain_message.hpp"

#include <gmime/gmime.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "app/services/mail/gmime_library.hpp"
#include "app/services/mail/mail_date.hpp"

namespace kovanta::mail {

namespace {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct FormatOptionsFree {
    void operator()(GMimeFormatOptions* options) const { g_mime_format_options_free(options); }
};

}  // namespace

std::string local_host_name() {
    // One byte less than the buffer is offered, so the zeroed last byte ends the name even if
    // gethostname cuts a long one without a terminator.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

std::string new_message_id() {
    ensure_gmime();
    std::unique_ptr<char, decltype(&g_free)> id(
        g_mime_utils_generate_message_id(local_host_name().c_str()), g_free);
    return id.get();
}

std::string build_plain_message(const PlainMessage& m) {
    ensure_gmime();
    GPtr<GMimeMessage> message(g_mime_message_new(FALSE));
    auto* object = GMIME_OBJECT(message.get());

    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM,
                               m.from_name.empty() ? nullptr : m.from_name.c_str(),
                               m.from_address.c_str());
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, m.to.c_str());
    if (!m.reply_to.empty()) {
        g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_REPLY_TO, nullptr,
                                   m.reply_to.c_str());
    }
    g_mime_message_set_subject(message.get(), m.subject.c_str(), "utf-8");
    const auto id = m.message_id.empty() ? new_message_id() : m.message_id;
    g_mime_message_set_message_id(message.get(), id.c_str());
    // Required by RFC 5322; receiving filters score its absence, and a submission server need
    // not add it.
    g_mime_object_set_header(object, "Date", rfc5322_date(std::chrono::system_clock::now()).c_str(),
                             nullptr);

    GPtr<GMimeTextPart> part(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(part.get(), m.body.c_str());
    g_mime_text_part_set_charset(part.get(), "utf-8");
    // Chosen after the text is set, because GMime scans the content to decide. The 7-bit limit
    // means that a body with Japanese text is encoded as ASCII for transport.
    g_mime_part_set_content_encoding(GMIME_PART(part.get()),
                                     g_mime_part_get_best_content_encoding(
                                         GMIME_PART(part.get()), GMIME_ENCODING_CONSTRAINT_7BIT));
    // The message takes its own reference to the part, so `part` can drop its own on return.
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(part.get()));

    std::unique_ptr<GMimeFormatOptions, FormatOptionsFree> options(g_mime_format_options_new());
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, options.get(), stream.get());
    // The array belongs to the stream, so its bytes are copied out before `stream` is released.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

}  // namespace kovanta::mail
