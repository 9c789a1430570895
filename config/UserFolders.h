#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace config {

/// The companion's own folder name under each of the user's base folders.
inline constexpr std::string_view kUserFolderName = "runevault-zindle";
/// Its name under the Windows profile folders (%APPDATA%, %LOCALAPPDATA%).
inline constexpr std::string_view kWindowsUserFolderName = "Runevault Zindle";
/// The cache's subfolder of the companion's %LOCALAPPDATA% folder.
inline constexpr std::string_view kWindowsCacheFolderName = "Cache";

/// The environment the user folders are found from; empty or relative values are ignored,
/// as the XDG base-directory rules say. A POSIX process fills the XDG variables and $HOME,
/// a Windows process %APPDATA% and %LOCALAPPDATA%; the Windows ones, when usable, come first.
struct UserFolderEnvironment {
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> xdgCacheHome;
    std::optional<std::string> xdgRuntimeDir;
    std::optional<std::string> home;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> appData = std::nullopt;       ///< %APPDATA% (the roaming profile)
    std::optional<std::string> localAppData = std::nullopt;  ///< %LOCALAPPDATA% (this machine only)

    /// This process's environment.
    static UserFolderEnvironment Current();
};

/// `%APPDATA%\Runevault Zindle`, else `$XDG_CONFIG_HOME/runevault-zindle`, else
/// `$HOME/.config/runevault-zindle`; nullopt when no variable is usable.
std::optional<std::filesystem::path> UserConfigFolder(const UserFolderEnvironment& environment);
/// `%LOCALAPPDATA%\Runevault Zindle\Cache`, else `$XDG_CACHE_HOME/runevault-zindle`, else
/// `$HOME/.cache/runevault-zindle`.
std::optional<std::filesystem::path> UserCacheFolder(const UserFolderEnvironment& environment);
/// `%LOCALAPPDATA%\Runevault Zindle`, else `$XDG_DATA_HOME/runevault-zindle`, else
/// `$HOME/.local/share/runevault-zindle`.
std::optional<std::filesystem::path> UserDataFolder(const UserFolderEnvironment& environment);
/// `%LOCALAPPDATA%\Runevault Zindle` (the instance lock's record lives beside the data: a
/// Windows session has no runtime folder), else `$XDG_RUNTIME_DIR/runevault-zindle`, else (no
/// runtime folder, as in a bare session) the cache folder.
std::optional<std::filesystem::path> UserRuntimeFolder(const UserFolderEnvironment& environment);

/// A folder opened for use through its descriptor, or why it cannot be used.
struct PrivateFolder {
    int fd = -1;  ///< an O_DIRECTORY descriptor; the caller closes it
    std::string error;
    bool Ok() const { return fd >= 0; }
};

/// Opens `folder` as a folder only this user can reach, creating it (and missing parents)
/// with mode 0700. The last component is never followed when it is a symbolic link, and it
/// must be a real folder owned by this user (effective uid) that neither group nor others
/// can write: someone else's folder, or a link planted at its name, would let another user
/// read or replace what the companion keeps there. Parents may be links (a home folder often
/// is). The error names the call or the check that failed and the path.
/// POSIX only: the descriptor has no Windows counterpart.
PrivateFolder OpenPrivateFolder(const std::filesystem::path& folder);

/// Makes sure `folder` exists as a folder only this user can reach (on POSIX, OpenPrivateFolder
/// without keeping it open; on Windows, a real folder, not a link, under the user's own
/// profile folders, whose permissions are the user's already). "" on success, else the error.
std::string CreatePrivateFolder(const std::filesystem::path& folder);

/// Makes `folder` when it is missing, as CreatePrivateFolder does;
/// an existing folder is used as it is: it is the user's own choice. Empty on success, else
/// what failed.
std::string CreateFolderIfMissing(const std::filesystem::path& folder);

}  // namespace config
