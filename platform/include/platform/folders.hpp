#pragma once
// Known per-user folders.
#include <filesystem>

namespace platform {

// The user's home folder (USERPROFILE on Windows, HOME elsewhere); empty when unknown.
std::filesystem::path home_folder();

// The per-user local application data folder, used when LOCALAPPDATA is not set.
// Windows: AppData\Local under the home folder. POSIX: $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path local_app_data_fallback();

// The running program's executable file. Throws std::system_error when the system does not tell.
std::filesystem::path program_file();

// The folder holding the running program's executable; the current folder when the system does
// not tell (never throws).
std::filesystem::path program_folder();

}  // namespace platform
