/*
 * Writes the content to a temporary file beside the target, flushes it, and then moves it to the
 * final name without replacing anything, so the name appears only with the whole content behind
 * it. The result is false when the name is already taken; other failures throw std::system_error.
 */
#include <windows.h>
// sddl.h needs the types of windows.h first.
#include <sddl.h>

#include <string>
#include <system_error>

#include "platform/files.hpp"

namespace platform {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

}  // namespace

bool create_private_file(const std::filesystem::path& path, std::string_view content) {
    // Protected access list with one entry: full access for the file's owner.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        fail("security descriptor");
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Process 4120 creating secret.key tries .secret.key.4120.0, then .secret.key.4120.1 and so
    // on. CREATE_NEW refuses an existing name, so threads of one process, which share the id, end
    // up with different files.
    for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temp =
            folder / (L"." + path.filename().wstring() + L"." +
                      std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(attempt));
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is worth another attempt; a different error would come back with the
        // next number too.
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    ::LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE) fail("create " + temp.string());
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size() && ::FlushFileBuffers(file);
    ::CloseHandle(file);
    if (!ok) {
        ::DeleteFileW(temp.c_str());
        fail("write " + temp.string());
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name exists.
    if (!::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        // Kept because DeleteFileW may change the last error, which decides the result below and
        // is put back for fail().
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
        ::SetLastError(error);
        fail("move " + path.string());
    }
    return true;
}

}  // namespace platform
