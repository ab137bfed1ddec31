#pragma once
// The built interface, compiled into the program (generated at build time from the interface's
// output folder by embed_files), so nothing beside the executable can go missing.
#include <cstddef>
#include <span>
#include <string_view>

namespace shell {

struct EmbeddedFile {
    std::string_view path;  // relative to the interface's root, forward slashes: "assets/x.js"
    std::span<const unsigned char> bytes;
};

// Every file of the built interface, sorted by path.
std::span<const EmbeddedFile> embedded_ui_files();

// The program's icons (shell/icons), sorted by path; empty when the tree has none.
std::span<const EmbeddedFile> embedded_icon_files();

}  // namespace shell
