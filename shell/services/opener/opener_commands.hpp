#pragma once
// The bridge commands that hand things to the desktop:
//   open_external {url}  — http:, https:, mailto: and tel: addresses (any letter case) only;
//   reveal_file {path}   — an existing file inside the download folder, shown in the file manager
//                          (its folder opened when no file manager answers).
// Everything else is refused with a Japanese error and nothing is opened.
#include <memory>

#include "bridge/command.hpp"
#include "services/downloads/download_command.hpp"
#include "services/opener/opener.hpp"

namespace shell {

Command open_external_command(std::shared_ptr<Opener> opener);
Command reveal_file_command(std::shared_ptr<Opener> opener, FolderLookup folder);

}  // namespace shell
