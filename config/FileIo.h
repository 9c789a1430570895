#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace config {

/// The largest settings file read or rewritten. The real file is a few hundred bytes; anything
/// bigger than this is not ours to parse and is never rewritten, so it cannot be truncated.
inline constexpr std::size_t kMaxSettingsFileBytes = 16u * 1024u * 1024u;

/// What reading a whole file found.
struct FileContents {
    enum class Status {
        Ok,       ///< `bytes` holds the whole file
        Missing,  ///< no such file (a missing folder counts as missing)
        Failed,   ///< it exists but cannot be read: not a regular file (a folder, a FIFO, a
                  ///< device), no permission, too big, I/O error
    };
    Status status = Status::Missing;
    std::string bytes;
};

/// Reads the whole file as raw bytes, at most `maxBytes` of them (a larger file is Failed).
/// Never blocks on a FIFO or device planted at the name: only a regular file is read.
FileContents ReadWholeFile(const std::filesystem::path& file,
                           std::size_t maxBytes = kMaxSettingsFileBytes);

/// The outcome of a whole-file write: empty `error` on success, else what failed, naming the
/// call and the path ("rename(/x/.Quorvane.ini.tmp-…, /x/Quorvane.ini): Permission denied").
struct FileWriteResult {
    std::string error;
    /// Set on success when the new contents are in place but the folder's entry could not be
    /// flushed: the file holds the new bytes, only a power cut right now could undo the rename.
    std::string warning;
    bool Ok() const { return error.empty(); }
};

/// Replaces the file's contents with `bytes` so that the file holds either all the old bytes
/// or all the new ones, even across a crash or a power cut: the bytes go to a new temporary
/// file in the same folder, which is flushed to the disk (fsync), renamed over the target,
/// and the folder's entry is flushed too. A symbolic link is followed, so the file it points
/// to is replaced and the link stays; a rewrite keeps the old file's permission bits. On any
/// failure the old file is untouched and no temporary is left. Once the rename has happened
/// the write has succeeded: a folder flush that fails after it is only a `warning`.
FileWriteResult WriteFileWhole(const std::filesystem::path& file, std::string_view bytes);

/// WriteFileWhole, reporting only whether it worked.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

namespace testing {
/// The call that flushes a folder's entries (fsync(2) by default); tests put a failing one in
/// place to see what a write reports when only that step fails. Returns the previous call.
using FolderSyncCall = int (*)(int fd);
FolderSyncCall SetFolderSyncCall(FolderSyncCall call);
}  // namespace testing

}  // namespace config
