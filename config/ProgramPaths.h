#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace config {

/// The settings file's name, wherever it lies.
inline constexpr std::string_view kSettingsFileName = "Quorvane.ini";
/// The folder under the user's configuration folder used when the program's folder is not
/// writable (an installed program in /usr/bin).
inline constexpr std::string_view kUserSettingsFolderName = "runevault-zindle";

/// The folder of the running program file, without a trailing '/'; "" when the program's own
/// path cannot be found (and for a program that lies in "/").
std::string GetProgramFolder();

/// The full path of a file name that may be relative to `folder`. A name starting with '/' is
/// already full and comes back unchanged. Otherwise the folder gets one trailing '/', its
/// doubled separators collapse, and the name (its own directory included) is appended:
/// "/games//slots" + "x.wav" gives "/games/slots/x.wav", "/p" + "snd/y.wav" gives
/// "/p/snd/y.wav". An empty folder stands for the root.
std::string MakeFullPath(std::string_view folder, std::string_view file);

/// What the choice of the settings file's place depends on; see ChooseSettingsFilePath.
struct SettingsLocationInputs {
    std::optional<std::string> programFolder;  ///< nullopt: the program's path is unknown
    bool programFolderWritable = false;
    std::optional<std::string> xdgConfigHome;  ///< $XDG_CONFIG_HOME, if set
    std::optional<std::string> home;           ///< $HOME, if set
};

/// The settings file's path: in the program's folder when that is writable, else in
/// `$XDG_CONFIG_HOME/runevault-zindle/`, else in `$HOME/.config/runevault-zindle/` (relative or
/// empty variables are ignored, as the XDG rules say), else in the program's folder anyway
/// (loads work, saves fail), else "Quorvane.ini" in the current folder.
std::filesystem::path ChooseSettingsFilePath(const SettingsLocationInputs& inputs);

/// ChooseSettingsFilePath for this process. It looks only; no folder is created.
std::filesystem::path SettingsFilePath();

}  // namespace config
