#include "config/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <utility>

#include "config/win32/WindowsError.h"

namespace config {
namespace {

namespace fs = std::filesystem;
using windows::Failure;
using windows::Handle;
using windows::PathText;

/// Attempts at finding an unused temporary name before giving up.
constexpr int kMaxTempNameAttempts = 16;
/// The most one ReadFile or WriteFile call is asked to move (their counts are 32-bit).
constexpr std::size_t kMaxTransferBytes = std::size_t{1} << 30;
/// The read buffer's step while a file is read to its end.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

std::uint64_t UniqueNumber() {
    static std::atomic<std::uint64_t> counter{0};
    return (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
           (static_cast<std::uint64_t>(::GetTickCount64()) << 12) ^ counter.fetch_add(1);
}

/// The file a write replaces: a symbolic link's target, so the link itself stays.
fs::path ReplacedFile(const fs::path& file, std::string& error) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) {
        return file;
    }
    fs::path target = fs::canonical(file, ec);
    if (ec) {
        error = "canonical(" + PathText(file) + "): " + ec.message();
    }
    return target;
}

bool WriteAll(HANDLE handle, std::string_view bytes, DWORD& error) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kMaxTransferBytes));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

FileContents ReadWholeFile(const fs::path& file, std::size_t maxBytes) {
    FileContents result;
    Handle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        const DWORD error = ::GetLastError();
        result.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                            ? FileContents::Status::Missing
                            : FileContents::Status::Failed;
        return result;
    }
    // Only a file on a disk: a pipe or a device planted at the name could block or never end.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle.Get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        result.status = FileContents::Status::Failed;
        return result;
    }
    // Read to the end rather than to the size seen at the start: a file that grows meanwhile
    // is still held to the limit.
    std::string bytes;
    for (;;) {
        const std::size_t done = bytes.size();
        if (done > maxBytes) {
            result.status = FileContents::Status::Failed;
            return result;
        }
        bytes.resize(done + kReadChunkBytes);
        DWORD read = 0;
        if (!::ReadFile(handle.Get(), bytes.data() + done, static_cast<DWORD>(kReadChunkBytes),
                        &read, nullptr)) {
            result.status = FileContents::Status::Failed;
            return result;
        }
        bytes.resize(done + read);
        if (read == 0) {
            break;
        }
    }
    result.status = FileContents::Status::Ok;
    result.bytes = std::move(bytes);
    return result;
}

FileWriteResult WriteFileWhole(const fs::path& file, std::string_view bytes) {
    std::string linkError;
    const fs::path target = ReplacedFile(file, linkError);
    if (!linkError.empty()) {
        return {std::move(linkError), {}};
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::wstring stem = L"." + target.filename().wstring() + L".tmp-";

    fs::path temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kMaxTempNameAttempts; ++attempt) {
        temporary = folder / (stem + std::to_wstring(UniqueNumber()));
        // CREATE_NEW: never opens something already at the name.
        created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (created == INVALID_HANDLE_VALUE) {
        return {Failure("CreateFileW", temporary, ::GetLastError()), {}};
    }

    Handle handle(created);
    DWORD error = 0;
    const char* failedCall = nullptr;
    if (!WriteAll(handle.Get(), bytes, error)) {
        failedCall = "WriteFile";
    } else if (!::FlushFileBuffers(handle.Get())) {
        error = ::GetLastError();
        failedCall = "FlushFileBuffers";
    } else if ((error = handle.Close()) != 0) {
        failedCall = "CloseHandle";
    }
    if (failedCall != nullptr) {
        handle.Close();
        ::DeleteFileW(temporary.c_str());
        return {Failure(failedCall, temporary, error), {}};
    }
    // WRITE_THROUGH: returns once the rename is on the disk, so there is no separate folder
    // flush to make as there is after a POSIX rename.
    if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        return {"MoveFileExW(" + PathText(temporary) + ", " + PathText(target) +
                    "): " + windows::SystemMessage(error),
                {}};
    }
    return {};
}

bool ReplaceFileContents(const fs::path& file, std::string_view bytes) {
    return WriteFileWhole(file, bytes).Ok();
}

namespace testing {
namespace {
FolderSyncCall folderSyncCall = nullptr;
}  // namespace

// Kept for the shared interface; a Windows write makes no folder flush (see WriteFileWhole).
FolderSyncCall SetFolderSyncCall(FolderSyncCall call) { return std::exchange(folderSyncCall, call); }
}  // namespace testing

}  // namespace config
