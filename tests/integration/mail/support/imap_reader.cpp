/*
 * Reads a mailbox over IMAPS with libcurl and takes a raw message apart with GMime. The IMAP calls
 * all end in one transfer helper, which opens a fresh handle, gathers the answer in a string and
 * throws on a curl error, so a caller never sees a partial answer. Searching gives UIDs, fetching
 * one gives the stored bytes, and the parser turns those bytes into header names, raw header
 * values and decoded fields. The raw headers are split by hand because GMime decodes and
 * normalises what it returns.
 */
#include "support/imap_reader.hpp"

#include <curl/curl.h>
#include <gmime/gmime.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace itest {

namespace {

// libcurl may deliver one answer in several pieces, so each is appended. Returning any other
// number than the bytes offered would make libcurl abort the transfer with a write error.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Taking unsigned char keeps std::tolower defined for bytes above 127, which a plain signed char
// would pass as negative values.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

namespace {

// One libcurl IMAP transfer on `path` (after the server address), with an optional command.
std::string imap_transfer(const ImapLogin& login, const std::string& path,
                          const std::string& command) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    const auto url = "imaps://127.0.0.1:" + std::to_string(login.port) + path;
    std::string answer;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, login.user.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, login.password.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, login.ca_file.c_str());
    // With no command libcurl does what the URL asks for, and a path ending in ;UID=n fetches that
    // message.
    if (!command.empty()) curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, command.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 20L);
    const auto code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) {
        throw std::runtime_error("IMAP " + path + " " + command + ": " + curl_easy_strerror(code));
    }
    return answer;
}

}  // namespace

std::string imap_command(const ImapLogin& login, const std::string& command) {
    return imap_transfer(login, "/INBOX", command);
}

std::vector<long long> imap_uids(const ImapLogin& login) {
    const auto answer = imap_command(login, "UID SEARCH ALL");
    std::vector<long long> uids;
    const auto at = answer.find("* SEARCH");
    if (at == std::string::npos) return uids;
    // Skips the 8 characters of "* SEARCH" and stops at the line end: "* SEARCH 7 3" leaves " 7
    // 3", which is read as 7 and 3 and then sorted. An empty mailbox leaves no numbers and so an
    // empty list.
    std::istringstream in(answer.substr(at + 8, answer.find('\n', at) - at - 8));
    for (long long uid; in >> uid;) uids.push_back(uid);
    std::sort(uids.begin(), uids.end());
    return uids;
}

std::string imap_fetch(const ImapLogin& login, long long uid) {
    return imap_transfer(login, "/INBOX/;UID=" + std::to_string(uid), "");
}

ParsedMail parse_mail(const std::string& bytes) {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
    ParsedMail mail;
    // Header names in order, straight from the bytes.
    std::istringstream lines(bytes.substr(0, bytes.find("\r\n\r\n") == std::string::npos
                                                 ? bytes.find("\n\n")
                                                 : bytes.find("\r\n\r\n")));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line starting with a space or tab continues the header before it. It is appended with
        // its leading whitespace, so the stored value stays raw apart from the line breaks.
        if (line.empty() || line[0] == ' ' || line[0] == '\t') {
            if (!mail.header_names.empty()) mail.headers[lower(mail.header_names.back())] += line;
            continue;
        }
        const auto colon = line.find(':');
        mail.header_names.push_back(line.substr(0, colon));
        // Drops at most one space after the colon. A repeated header keeps only its last value
        // here, while header_names lists each occurrence.
        mail.headers[lower(line.substr(0, colon))] =
            line.substr(colon + 1 + (line[colon + 1] == ' '));
    }
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (message) {
        InternetAddressList* from = g_mime_message_get_from(message);
        if (from && internet_address_list_length(from) > 0) {
            InternetAddress* address = internet_address_list_get_address(from, 0);
            if (const char* name = internet_address_get_name(address)) mail.from_name = name;
            if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
                mail.from_address =
                    internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            }
        }
        if (const char* subject = g_mime_message_get_subject(message)) mail.subject = subject;
        GMimeObject* body = g_mime_message_get_mime_part(message);
        // Only a message whose top part is text fills body and content_type; for a multipart
        // message both stay empty.
        if (body && GMIME_IS_TEXT_PART(body)) {
            char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(body));
            if (text) mail.body = text;
            g_free(text);
            char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(body));
            mail.content_type = type;
            g_free(type);
        }
        // Name, address and subject point into the message, so they must be copied into the result
        // before this reference is dropped.
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return mail;
}

}  // namespace itest
