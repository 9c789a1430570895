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
        Failed,   ///< it exists but cannot be read: a folder, no permission, too big, I/O error
    };
    Status status = Status::Missing;
    std::string bytes;
};

/// Reads the whole file as raw bytes, at most `maxBytes` of them (a larger file is Failed).
FileContents ReadWholeFile(const std::filesystem::path& file,
                           std::size_t maxBytes = kMaxSettingsFileBytes);

/// Replaces the file's contents with `bytes` without ever leaving a half-written file: the bytes
/// go to a new temporary file in the same folder, which is then renamed over the target. A
/// symbolic link is followed, so the file it points to is replaced and the link stays.
/// Returns false when anything fails; the old file is then untouched and no temporary is left.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

/// Whether a new file can be created in the folder, found by creating and removing one.
bool CanCreateFileIn(const std::filesystem::path& folder);

}  // namespace config
