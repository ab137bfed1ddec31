#include "property/captured_mail.hpp"

#include <gmime/gmime.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/imap_reader.hpp"

namespace itest::property {

namespace {

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

bool is_encoded_word(const std::string& token) {
    return token.size() > 4 && token.rfind("=?", 0) == 0 && token.substr(token.size() - 2) == "?=";
}

// GMime 3.2 joins the base64 text of adjacent encoded words before decoding, so a word that ends
// in padding cuts off every word after it: a long subject folded by GMime's own writer reads back
// shortened. Each word here is decoded on its own, as mail programs read them.
std::string decode_subject(const std::string& raw) {
    std::istringstream tokens(raw);
    std::string text;
    bool after_word = false;
    for (std::string token; tokens >> token;) {
        const bool word = is_encoded_word(token);
        if (!text.empty() && !(word && after_word)) text += ' ';
        if (word) {
            char* decoded = g_mime_utils_header_decode_text(nullptr, token.c_str());
            text += decoded;
            g_free(decoded);
        } else {
            text += token;
        }
        after_word = word;
    }
    return text;
}

}  // namespace

CapturedMailReader::CapturedMailReader(std::filesystem::path server_log,
                                       std::filesystem::path maildir)
    : log_(std::move(server_log)), maildir_(std::move(maildir)) {}

std::vector<CapturedMail> CapturedMailReader::take_new() {
    std::ifstream in(log_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_));
    std::vector<CapturedMail> mails;
    std::string line;
    // Only whole lines: a line still being written is read on the next call.
    while (in.peek() != EOF) {
        const auto start = in.tellg();
        if (!std::getline(in, line) || in.eof()) {
            in.clear();
            in.seekg(start);
            break;
        }
        offset_ = static_cast<std::uintmax_t>(in.tellg());
        static const std::string kDelivered = "DELIVERED ";
        if (line.rfind(kDelivered, 0) != 0) continue;
        CapturedMail mail;
        mail.file = line.substr(kDelivered.size());
        const auto parsed = parse_mail(read_all(maildir_ / "new" / mail.file));
        const auto header = [&](const char* name) {
            const auto it = parsed.headers.find(name);
            return it == parsed.headers.end() ? std::string() : trimmed(it->second);
        };
        mail.envelope_to = header("x-envelope-to");
        mail.to = header("to");
        mail.raw_subject = header("subject");
        mail.subject = decode_subject(mail.raw_subject);
        mail.body = parsed.body;
        mail.message_id = header("message-id");
        mails.push_back(std::move(mail));
    }
    return mails;
}

}  // namespace itest::property
