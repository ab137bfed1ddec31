#include "app/services/bounces/bounce_parser.hpp"

#include <gmime/gmime.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "app/policy/domains.hpp"
#include "app/services/bounces/bounce_notification.hpp"
#include "app/services/bounces/bounce_patterns.hpp"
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

// One block of "Name: value" lines (folded lines joined), names in lower case.
std::map<std::string, std::string> header_block(std::string_view block) {
    std::map<std::string, std::string> fields;
    std::string last;
    size_t start = 0;
    while (start <= block.size()) {
        auto end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        const auto line = block.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if ((line[0] == ' ' || line[0] == '\t') && !last.empty()) {
            fields[last] += " " + leadgen::trim(line);
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        last = lower(leadgen::trim(line.substr(0, colon)));
        fields[last] = leadgen::trim(line.substr(colon + 1));
    }
    return fields;
}

bool starts_recipient_field(std::string_view line) {
    constexpr std::string_view kField = "final-recipient:";
    return line.size() >= kField.size() && lower(line.substr(0, kField.size())) == kField;
}

// Some servers run the blocks of several recipients together without an empty line between
// them: a second Final-Recipient starts a new block.
void split_at_recipients(const std::string& block, std::vector<std::string>& blocks) {
    std::string current;
    bool has_recipient = false;
    size_t start = 0;
    while (start < block.size()) {
        auto end = block.find('\n', start);
        if (end == std::string::npos) end = block.size();
        const std::string_view line(block.data() + start, end - start);
        start = end + 1;
        if (starts_recipient_field(line)) {
            if (has_recipient) blocks.push_back(std::exchange(current, {}));
            has_recipient = true;
        }
        current.append(line).push_back('\n');
    }
    if (!leadgen::trim(current).empty()) blocks.push_back(std::move(current));
}

std::vector<std::string> status_blocks(GMimeObject* part) {
    std::vector<std::string> blocks;
    const auto body = decoded_body(part);
    size_t start = 0;
    while (start < body.size()) {
        auto end = body.find("\n\n", start);
        if (end == std::string::npos) end = body.size();
        const auto block = body.substr(start, end - start);
        if (!leadgen::trim(block).empty()) split_at_recipients(block, blocks);
        start = end + 2;
    }
    return blocks;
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
    bool has(const std::string& address) const {
        return std::any_of(list_.begin(), list_.end(),
                           [&](const Bounce& b) { return b.address == address; });
    }
    std::vector<Bounce> take() { return std::move(list_); }

  private:
    std::vector<Bounce> list_;
};

std::string field(const std::map<std::string, std::string>& fields, const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

std::vector<Bounce> from_status_parts(GMimeObject* root) {
    Collected found;
    walk(root, [&](GMimeObject* part) {
        if (!has_type(part, "message", "delivery-status")) return;
        for (const auto& block : status_blocks(part)) {
            const auto fields = header_block(block);
            // A Final-Recipient the address pattern cannot read (a quoted local part) falls back
            // to the Original-Recipient, which usually gives the plain form.
            auto addresses = addresses_in(field(fields, "final-recipient"));
            if (addresses.empty()) addresses = addresses_in(field(fields, "original-recipient"));
            if (addresses.empty()) continue;
            const auto status = field(fields, "status");
            const auto diagnostic = field(fields, "diagnostic-code");
            if (lower(field(fields, "action")) != "failed") continue;
            const auto code = status.substr(0, status.find_first_of(" \t"));
            const bool permanent = code.rfind('5', 0) == 0;
            // "failed" is the report giving up: an unknown mailbox is final even under class 4.
            if (!permanent && !(code == "4.1.1" && names_unknown_user(diagnostic))) continue;
            auto reason = leadgen::utf8_prefix(leadgen::trim(diagnostic), kReasonLimit);
            found.put({lower(addresses.front()), code, reason.empty() ? kDefaultReason : reason,
                       permanent && first_sender_refusal(diagnostic).has_value()});
        }
    });
    return found.take();
}

std::string report_text(GMimeObject* root) {
    std::string text;
    bool first = true;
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

std::vector<Bounce> from_text(GMimeObject* root) {
    const auto text = report_text(root);
    if (auto notified = notification_bounces(text)) return std::move(*notified);
    const auto wording = first_permanent_wording(text);
    if (!wording) return {};
    const auto codes = status_codes(text);
    const bool unknown_user_final = unknown_user_given_up(text);
    if (codes.any_temporary && !codes.any_permanent && !unknown_user_final) return {};
    const auto own_words = before_returned_copy(text);
    const auto refusal = first_sender_refusal(own_words);
    auto reason =
        leadgen::utf8_prefix(refusal ? line_around(own_words, *refusal) : *wording, kReasonLimit);
    if (reason.empty()) reason = kDefaultReason;
    const auto status = codes.any_permanent  ? codes.first_permanent
                        : unknown_user_final ? "4.1.1"
                                             : "";
    Collected found;
    for (const auto& address : addresses_in(text)) {
        auto key = lower(address);
        if (!found.has(key)) found.put({key, status, reason, refusal.has_value()});
    }
    return found.take();
}

}  // namespace

std::vector<Bounce> parse_bounce(GMimeMessage* message) {
    if (!message) return {};
    GMimeObject* root = g_mime_message_get_mime_part(message);
    auto bounces = from_status_parts(root);
    if (!bounces.empty()) return bounces;
    return from_text(root);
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
