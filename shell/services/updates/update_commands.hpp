#pragma once
// The bridge commands of the updater:
//   check_update ()          → {version, currentVersion, body} or null (nothing newer);
//   install_update {version} → null once the files are replaced (the page then asks for a
//                              restart), with the events {event: "Started", data:
//                              {contentLength?}}, {event: "Progress", data: {chunkLength}}, {event:
//                              "Finished"}.
// Errors are the Japanese reason alone; the page puts "更新に失敗しました: " before it.
#include <functional>

#include "bridge/command.hpp"
#include "services/updates/update_settings.hpp"

namespace shell {

using SettingsSource = std::function<UpdateSettings()>;

Command check_update_command(SettingsSource settings);
// Only one installation runs at a time; a second call meanwhile is refused.
Command install_update_command(SettingsSource settings);

}  // namespace shell
