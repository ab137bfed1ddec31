#include "services/updates/update_commands.hpp"

#include <unistd.h>

#include <memory>
#include <mutex>

#include "services/updates/update_check.hpp"
#include "services/updates/update_error.hpp"
#include "services/updates/update_install.hpp"

namespace shell {
namespace {

// Anything but an UpdateError is a fault of ours or of the system (memory, a vanished folder);
// the page gets a sentence, never an English exception text.
const char* const kUnexpected = "予期しないエラーが発生しました";

CommandReply check(const SettingsSource& source) {
    try {
        const auto settings = source();
        // A program folder this user cannot write to (a package installed by root) is updated by
        // the system's package manager: offering an update that cannot be installed helps nobody.
        if (::access(settings.program_folder.c_str(), W_OK) != 0) return CommandReply::success();
        const auto offer = check_for_update(settings);
        if (!offer) return CommandReply::success();
        return CommandReply::success({{"version", offer->version},
                                      {"currentVersion", settings.current_version},
                                      {"body", offer->notes}});
    } catch (const UpdateError& e) {
        return CommandReply::failure(e.what());
    } catch (const std::exception&) {
        return CommandReply::failure(kUnexpected);
    }
}

CommandReply install(const SettingsSource& settings, std::mutex& running,
                     const nlohmann::json& args, const EventSink& events) {
    if (!args.is_object() || !args.contains("version") || !args["version"].is_string())
        return CommandReply::failure("更新するバージョンが指定されていません");
    const std::unique_lock lock(running, std::try_to_lock);
    if (!lock.owns_lock()) return CommandReply::failure("更新はすでに実行中です");
    const auto emit = [&events](nlohmann::json event) {
        if (events) events(event);
    };
    DownloadProgress report;
    report.started = [&emit](std::optional<std::uint64_t> length) {
        nlohmann::json data = nlohmann::json::object();
        if (length) data["contentLength"] = *length;
        emit({{"event", "Started"}, {"data", data}});
    };
    report.progress = [&emit](std::uint64_t chunk) {
        emit({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
    };
    try {
        install_update(settings(), args["version"].get<std::string>(), report, [&emit] {
            emit({{"event", "Finished"}});
        });
    } catch (const UpdateError& e) {
        return CommandReply::failure(e.what());
    } catch (const std::exception&) {
        return CommandReply::failure(kUnexpected);
    }
    return CommandReply::success();
}

}  // namespace

Command check_update_command(SettingsSource settings) {
    return {"check_update",
            [settings = std::move(settings)](const nlohmann::json&, const EventSink&) {
                return check(settings);
            }};
}

Command install_update_command(SettingsSource settings) {
    auto running = std::make_shared<std::mutex>();
    return {"install_update", [settings = std::move(settings), running](const nlohmann::json& args,
                                                                        const EventSink& events) {
                return install(settings, *running, args, events);
            }};
}

}  // namespace shell
