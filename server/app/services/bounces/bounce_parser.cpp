#include "app/services/bounces/bounce_parser.hpp"

#include <gmime/gmime.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "app/policy/domains.hpp"
#include "app/services/bounces/bounce_notification.hpp"
#include "app/services/bounces/bounce_patterns.hpp"
#include "app/services/bounces/bounce_verdict.hpp"
#include "app/services/bounces/status_blocks.hpp"
#include "app/services/mail/gmime_library.hpp"
#include "leadgen/net/charset.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::bounces {

namespace {

constexpr size_t kTextLimit = 20'000;  // characters of report text examined
constexpr size_t kReasonLimit = 200;
// Enough bytes for kTextLimit characters in any charset (ISO-2022-JP escapes included).
constexpr size_t kMaxBytesPerCharacter = 8;

// Visits every part of the tree in order, descending into attached messages.
void walk(GMimeObject* object, const std::function<void(GMimeObject*)>& visit) {
    if (!object) return;
    if (GMIME_IS_MULTIPART(object)) {
        auto* multipart = GMIME_MULTIPART(object);
        const int n = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < n; ++i) walk(g_mime_multipart_get_part(multipart, i), visit);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        visit(object);
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) walk(g_mime_message_get_mime_part(inner), visit);
    } else {
        visit(object);
    }
}

bool has_type(GMimeObject* object, const char* type, const char* subtype) {
    GMimeContentType* content_type = g_mime_object_get_content_type(object);
    return content_type && g_mime_content_type_is_type(content_type, type, subtype);
}

// The part's content with its transfer encoding undone.
std::string decoded_body(GMimeObject* object) {
    if (!GMIME_IS_PART(object)) return {};
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    if (!content) return {};
    std::unique_ptr<GMimeStream, decltype(&g_object_unref)> stream(g_mime_stream_mem_new(),
                                                                   g_object_unref);
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    std::string text(reinterpret_cast<const char*>(bytes->data), bytes->len);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class Collected {
  public:
    void put(Bounce bounce) {
        const auto it = std::find_if(list_.begin(), list_.end(),
                                     [&](const Bounce& b) { return b.address == bounce.address; });
        if (it == list_.end()) {
            list_.push_back(std::move(bounce));
        } else {
            *it = std::move(bounce);
        }
    }
    void drop(const std::string& address) {
        std::erase_if(list_, [&](const Bounce& b) { return b.address == address; });
    }
    bool has(const std::string& address) const {
        return std::any_of(list_.begin(), list_.end(),
                           [&](const Bounce& b) { return b.address == address; });
    }
    std::vector<Bounce> take() { return std::move(list_); }

  private:
    std::vector<Bounce> list_;
};

// Addresses that a report's status blocks speak for: failed ones that qualified, and the rest
// (delayed, given up with a temporary code, a full mailbox), which the text rules must not bounce.
struct BlockReading {
    Collected found;
    std::set<std::string> spoken_for;
};

// A diagnostic written in ISO-2022-JP without an encoded word still carries its escapes.
std::string readable(const std::string& diagnostic) {
    if (diagnostic.find("\x1b$B") == std::string::npos) return diagnostic;
    return leadgen::decode_to_utf8(diagnostic, "ISO-2022-JP");
}

// The code to judge a block by: the Status, unless it only says "other" (X.0.0) and the
// diagnostic gives a code of the same class that says more.
std::optional<StatusCode> block_code(const std::string& status, const std::string& diagnostic) {
    auto code = status_code_of(status);
    if (!code || code->subject != 0 || code->detail != 0) return code;
    auto telling = telling_code_in(diagnostic, code->cls);
    if (telling && (telling->subject != 0 || telling->detail != 0)) return telling;
    return code;
}

// One block of a status part (or of a report's text that lost its MIME structure). `context` is
// the report's own words, read when the block gives no diagnostic.
void read_block(const Fields& fields, std::string_view context, BlockReading& reading) {
    // A Final-Recipient the address pattern cannot read (a quoted local part) falls back to the
    // Original-Recipient, which usually gives the plain form.
    auto addresses = addresses_in(field(fields, "final-recipient"));
    if (addresses.empty()) addresses = addresses_in(field(fields, "original-recipient"));
    if (addresses.empty()) return;
    const auto address = lower(addresses.front());
    reading.spoken_for.insert(address);
    const auto diagnostic = readable(field(fields, "diagnostic-code"));
    const auto status = field(fields, "status");
    const auto code = block_code(status, diagnostic);
    const std::string_view words = diagnostic.empty() ? context : std::string_view(diagnostic);
    Fault fault = Fault::kNone;
    if (lower(field(fields, "action")) == "failed" && code) {
        // "failed" is the report giving up: an unknown mailbox is final even under class 4.
        const bool unknown_given_up = code->text == "4.1.1" && names_unknown_user(diagnostic);
        fault = unknown_given_up ? Fault::kRecipient : fault_of(code, words);
    }
    if (fault == Fault::kNone) {
        reading.found.drop(address);
        return;
    }
    auto reason = leadgen::utf8_prefix(leadgen::trim(diagnostic), kReasonLimit);
    // The status is recorded as the report gives it; the verdict may have read a finer code.
    reading.found.put({address, status.substr(0, status.find_first_of(" \t")),
                       reason.empty() ? kDefaultReason : reason, fault == Fault::kSender});
}

bool is_recipient_block(const Fields& fields) {
    return fields.count("final-recipient") || fields.count("original-recipient");
}

void read_status_parts(GMimeObject* root, std::string_view context, BlockReading& reading) {
    walk(root, [&](GMimeObject* part) {
        if (!has_type(part, "message", "delivery-status")) return;
        for (const auto& block : status_blocks(decoded_body(part)))
            read_block(header_block(block), context, reading);
    });
}

// A multipart whose declared boundary never occurs keeps the whole body as its prologue.
std::string lost_body(GMimeObject* root) {
    if (!root || !GMIME_IS_MULTIPART(root)) return {};
    auto* multipart = GMIME_MULTIPART(root);
    if (g_mime_multipart_get_count(multipart) > 0) return {};
    const char* prologue = g_mime_multipart_get_prologue(multipart);
    if (!prologue) return {};
    std::string bytes(prologue);
    if (bytes.size() > kTextLimit * kMaxBytesPerCharacter) {
        bytes.resize(kTextLimit * kMaxBytesPerCharacter);
    }
    std::erase(bytes, '\r');
    return leadgen::decode_to_utf8(bytes, "");
}

std::string report_text(GMimeObject* root) {
    std::string text = lost_body(root);
    bool first = text.empty();
    walk(root, [&](GMimeObject* part) {
        if (!GMIME_IS_PART(part) || !has_type(part, "text", "*") ||
            has_type(part, "text", "rfc822-headers")) {
            return;
        }
        if (leadgen::utf8_length(text) > kTextLimit) return;
        const char* charset = g_mime_object_get_content_type_parameter(part, "charset");
        if (!first) text += '\n';
        first = false;
        // Only the first characters are read: no need to decode the rest of a huge part.
        auto bytes = decoded_body(part);
        if (bytes.size() > kTextLimit * kMaxBytesPerCharacter) {
            bytes.resize(kTextLimit * kMaxBytesPerCharacter);
        }
        text += leadgen::decode_to_utf8(bytes, charset ? charset : "");
    });
    return leadgen::utf8_prefix(text, kTextLimit);
}

// The whole line of `text` that holds `part`, trimmed.
std::string line_around(std::string_view text, std::string_view part) {
    const auto at = text.find(part);
    if (at == std::string_view::npos) return std::string(part);
    const auto begin = text.rfind('\n', at);
    const auto from = begin == std::string_view::npos ? 0 : begin + 1;
    const auto end = text.find('\n', at);
    return leadgen::trim(text.substr(from, end == std::string_view::npos ? end : end - from));
}

// The reason a text report gives: the line of a refusal of the sender, else the permanent
// wording, else the line with the status code.
std::string text_reason(std::string_view own_words, std::string_view text, Fault fault,
                        const std::optional<StatusCode>& code) {
    std::string reason;
    if (fault == Fault::kSender) {
        if (auto refusal = first_sender_refusal(own_words))
            reason = line_around(own_words, *refusal);
    }
    if (reason.empty()) {
        if (auto wording = first_permanent_wording(text)) reason = *wording;
    }
    if (reason.empty() && code) reason = line_around(own_words, code->text);
    reason = leadgen::utf8_prefix(reason, kReasonLimit);
    return reason.empty() ? kDefaultReason : reason;
}

// A report read as text: one verdict for the whole report, given to every address in it that
// no status block already spoke for.
std::vector<Bounce> from_text(const std::string& text, const std::set<std::string>& spoken_for) {
    const auto own_words = before_returned_copy(text);
    if (says_warning_only(own_words)) return {};
    const auto codes = status_codes(text);
    const bool unknown_user_final = unknown_user_given_up(text);
    if (codes.any_temporary && !codes.any_permanent && !unknown_user_final) return {};
    std::optional<StatusCode> code;
    Fault fault = Fault::kNone;
    if (unknown_user_final && !codes.any_permanent) {
        code = status_code_of("4.1.1");
        fault = Fault::kRecipient;
    } else {
        if (codes.any_permanent) code = telling_code_in(own_words, 5);
        if (codes.any_permanent && !code) code = telling_code_in(text, 5);
        const bool said_anything = code || first_permanent_wording(text) ||
                                   first_sender_refusal(own_words) ||
                                   names_recipient_fault(own_words);
        if (said_anything) fault = fault_of(code, own_words);
    }
    if (fault == Fault::kNone) return {};
    const auto reason = text_reason(own_words, text, fault, code);
    Collected found;
    for (const auto& address : addresses_in(text)) {
        auto key = lower(address);
        if (spoken_for.count(key) || found.has(key)) continue;
        found.put({key, code ? code->text : "", reason, fault == Fault::kSender});
    }
    return found.take();
}

bool has_status_part(GMimeObject* root) {
    bool found = false;
    walk(root,
         [&](GMimeObject* part) { found = found || has_type(part, "message", "delivery-status"); });
    return found;
}

// A report by what it is, not by how its subject begins: a report's sender, a report's content
// type or status part, a report's subject that is not a reply, or a report's standard wording.
// An ordinary reply that quotes a postal code with 550 in it is none.
bool is_delivery_report(GMimeMessage* message, GMimeObject* root, std::string_view own_words) {
    const char* from = g_mime_object_get_header(GMIME_OBJECT(message), "From");
    const char* subject = g_mime_message_get_subject(message);
    const std::string subject_text = subject ? subject : "";
    const bool reply = lower(subject_text).rfind("re:", 0) == 0;
    return (from && matches_sender(from)) || has_type(root, "multipart", "report") ||
           has_status_part(root) || (!reply && matches_subject(subject_text)) ||
           says_report(own_words);
}

}  // namespace

std::vector<Bounce> parse_bounce(GMimeMessage* message) {
    if (!message) return {};
    GMimeObject* root = g_mime_message_get_mime_part(message);
    const auto text = report_text(root);
    if (auto notified = notification_bounces(text)) return std::move(*notified);
    const auto own_words = before_returned_copy(text);
    if (!is_delivery_report(message, root, own_words)) return {};
    BlockReading reading;
    read_status_parts(root, own_words, reading);
    if (reading.spoken_for.empty()) {
        for (const auto& block : pasted_status_blocks(text)) {
            const auto fields = header_block(block);
            if (is_recipient_block(fields)) read_block(fields, own_words, reading);
        }
    }
    auto bounces = reading.found.take();
    if (!bounces.empty()) return bounces;
    return from_text(text, reading.spoken_for);
}

std::vector<Bounce> parse_bounce_bytes(std::string_view bytes) {
    mail::ensure_gmime();
    std::unique_ptr<GMimeStream, decltype(&g_object_unref)> stream(
        g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()), g_object_unref);
    std::unique_ptr<GMimeParser, decltype(&g_object_unref)> parser(
        g_mime_parser_new_with_stream(stream.get()), g_object_unref);
    // Reports saved from a mailbox file may begin with its "From " separator line.
    g_mime_parser_set_format(
        parser.get(), bytes.rfind("From ", 0) == 0 ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    GMimeMessage* message = g_mime_parser_construct_message(parser.get(), nullptr);
    if (!message) return {};
    std::unique_ptr<GMimeMessage, decltype(&g_object_unref)> owned(message, g_object_unref);
    return parse_bounce(message);
}

bool is_bounce_candidate(std::string_view from, std::string_view subject,
                         std::string_view content_type) {
    std::string squeezed;
    for (char c : content_type) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') squeezed += c;
    }
    return lower(squeezed).find("report-type=delivery-status") != std::string::npos ||
           matches_sender(from) || matches_subject(subject) ||
           is_notification_sender(from, subject);
}

}  // namespace kovanta::bounces
