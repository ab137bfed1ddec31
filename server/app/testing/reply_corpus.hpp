#pragma once
// Test support for the stop reading: the replies of tests/conformance/replies/stop_requests.txt,
// each with a person's verdict.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/files.hpp"

namespace kovanta::testing {

struct JudgedReply {
    bool stop = false;  // the person's verdict: the sender must stop mailing
    std::string text;
};

inline std::vector<JudgedReply> judged_replies() {
    const auto file =
        std::filesystem::path(KOVANTA_CONFORMANCE_DIR) / "replies" / "stop_requests.txt";
    std::istringstream in(read_file(file));
    std::vector<JudgedReply> replies;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("--- ", 0) == 0) {
            replies.push_back({line == "--- stop", ""});
        } else if (!replies.empty()) {
            auto& text = replies.back().text;
            text += (text.empty() ? "" : "\n") + line;
        }
    }
    return replies;
}

}  // namespace kovanta::testing
