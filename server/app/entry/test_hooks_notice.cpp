/*
 * Merges two lists of ignored variables into a single warning line, and logs nothing when both are
 * empty.
 */
#include "app/entry/test_hooks_notice.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>
#include <vector>

#include "leadgen/net/service_urls.hpp"
#include "platform/test_hooks.hpp"

namespace kovanta {

void log_ignored_test_hooks() {
    std::vector<std::string> names = platform::ignored_test_hooks();
    for (auto& name : leadgen::ignored_service_overrides()) {
        // A variable may be reported by both sources; it is named once, in the order first seen.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (names.empty()) return;
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
    spdlog::warn("テスト用の環境変数はこのビルドでは使われません: {}", list);
}

}  // namespace kovanta
