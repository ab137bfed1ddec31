#pragma once
// What the harness SMTP server delivered, read as it arrives: the server logs "DELIVERED <file>"
// before it answers 250, so once a send returns its message is in the maildir and in the log.
// Single thread; the log is only ever appended to.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace itest::property {

struct CapturedMail {
    std::string file;
    std::string envelope_to;  // X-Envelope-To, as the server saw the RCPT
    std::string to;
    std::string subject;
    std::string raw_subject;  // as written on the wire
    std::string body;
    std::string message_id;
};

class CapturedMailReader {
  public:
    CapturedMailReader(std::filesystem::path server_log, std::filesystem::path maildir);
    // The messages delivered since the last call, in delivery order.
    std::vector<CapturedMail> take_new();

  private:
    std::filesystem::path log_;
    std::filesystem::path maildir_;
    std::uintmax_t offset_ = 0;
};

}  // namespace itest::property
