#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace config {

/// The settings file's name, wherever it lies.
inline constexpr std::string_view kSettingsFileName = "Quorvane.ini";

/// The folder of the running program file, without a trailing '/'; "" when the program's own
/// path cannot be found (and for a program that lies in "/").
std::string GetProgramFolder();

/// The full path of a file name that may be relative to `folder`. A name starting with '/' is
/// already full and comes back unchanged; on Windows so is one starting with a backslash or a
/// drive letter's root ("C:\x.wav", "C:/x.wav"). Otherwise the folder gets one trailing '/', its
/// doubled separators collapse, and the name (its own directory included) is appended:
/// "/games//slots" + "x.wav" gives "/games/slots/x.wav", "/p" + "snd/y.wav" gives
/// "/p/snd/y.wav". An empty folder stands for the root.
std::string MakeFullPath(std::string_view folder, std::string_view file);

/// Whether the settings file may live in the program's folder `folder` for the user `euid`:
/// a portable copy that belongs to that user. The folder must be a real folder owned by
/// `euid` that neither its group nor others can write (in a shared folder such as a
/// group-writable /usr/local/bin, another user could replace the file). For root, who owns
/// every system folder, ownership says nothing about a portable copy, so the folder must
/// also hold a settings file already (put there on purpose); otherwise a start as root from
/// /usr/bin would write into /usr/bin. False when the folder cannot be examined.
bool IsOwnProgramFolder(const std::filesystem::path& folder, unsigned euid);

/// Whether this user may write into the program's folder `folder` on Windows: a file can be
/// created in it (a probe of a fresh name, deleted again at once; nothing already there is
/// touched). That is the test Windows itself applies to a portable copy, whatever the folder's
/// access list says. False for a missing folder or one that is not a folder.
bool IsWritableProgramFolder(const std::filesystem::path& folder);

/// What the choice of the settings file's place depends on; see ChooseSettingsFilePath.
struct SettingsLocationInputs {
    std::optional<std::string> programFolder;  ///< nullopt: the program's path is unknown
    /// IsOwnProgramFolder on POSIX, IsWritableProgramFolder on Windows.
    bool programFolderIsOwn = false;
    std::optional<std::string> xdgConfigHome;  ///< $XDG_CONFIG_HOME, if set
    std::optional<std::string> home;           ///< $HOME, if set
    std::optional<std::string> appData = std::nullopt;  ///< %APPDATA%, if set (Windows)
};

/// The settings file's path: in the program's folder when it is the user's own (a portable
/// copy), else in `%APPDATA%\Runevault Zindle\` (Windows), else in
/// `$XDG_CONFIG_HOME/runevault-zindle/`, else in `$HOME/.config/runevault-zindle/` (relative or
/// empty variables are ignored, as the XDG rules say), else in the program's folder anyway
/// (a process without a home folder), else "Quorvane.ini" in the current folder.
std::filesystem::path ChooseSettingsFilePath(const SettingsLocationInputs& inputs);

/// ChooseSettingsFilePath for this process. It looks only; no folder or file is created.
std::filesystem::path SettingsFilePath();

}  // namespace config
