#pragma once
// The system's default handlers: opening an address or a folder with the program the user chose,
// and showing a file selected in the file manager. A thin interface so the commands can be tested
// with a fake that records what it was asked.
#include <stdexcept>
#include <string>

namespace shell {

// A handler could not be started; what() is a Japanese description (without a command prefix).
class OpenerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Opener {
  public:
    virtual ~Opener() = default;
    // Hands `uri` to the default handler and returns without waiting for it. Throws OpenerError
    // when the handler cannot be started. Any thread.
    virtual void open_uri(const std::string& uri) = 0;
    // Asks the file manager to show the file at `file_uri` selected; false when none answered (the
    // caller then opens the folder instead). Any thread.
    virtual bool show_item(const std::string& file_uri) = 0;
};

// The desktop's handlers: `xdg-open` (looked up on PATH, started with an argument vector, never
// through a shell) and the org.freedesktop.FileManager1 service on the session bus.
class SystemOpener : public Opener {
  public:
    void open_uri(const std::string& uri) override;
    bool show_item(const std::string& file_uri) override;
};

}  // namespace shell
