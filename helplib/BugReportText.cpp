#include "helplib/BugReportText.h"

#include <array>
#include <charconv>

namespace helplib {

std::string FormatBugReportText(const BugReportFields& fields) {
    std::string gameWindow = "none";
    if (fields.gameWindow != 0) {
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       fields.gameWindow, 16)
                             .ptr;
        gameWindow = "0x" + std::string(digits.data(), end);
    }
    std::string text;
    text += "Runevault Zindle bug report\n";
    text += "Program: " + fields.programVersion + "\n";
    text += "Opened from: " + fields.tag + "\n";
    text += "Game window: " + gameWindow + "\n";
    text += "Screenshot: " + (fields.screenshotFile.empty() ? std::string("none")
                                                            : fields.screenshotFile) +
            "\n";
    text += "\nDescription:\n" + fields.description + "\n";
    text += "\nOptions (" + fields.optionsPath + "):\n" + fields.options + "\n";
    return text;
}

std::string ReportStamp(const std::tm& local) {
    std::array<char, 32> stamp{};
    const std::size_t length = std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local);
    return std::string(stamp.data(), length);
}

std::string ReportFileName(std::string_view stamp, int attempt) {
    std::string name = "bug-report-";
    name += stamp;
    if (attempt > 1) {
        name += "-" + std::to_string(attempt);
    }
    return name + ".txt";
}

std::string ScreenshotFileName(std::string_view stamp) {
    std::string name = "bug-report-";
    name += stamp;
    return name + ".png";
}

std::string SaveFolderNotice(std::string_view folder) {
    std::string text = "The report is saved as a file in:\n";
    text += folder;
    return text + "\nNothing is sent anywhere.";
}

std::string SaveFailedText(std::string_view folder) {
    std::string text = "The report could not be saved in ";
    text += folder;
    return text + ".";
}

}  // namespace helplib
