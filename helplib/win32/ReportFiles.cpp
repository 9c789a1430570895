#include "helplib/win32/ReportFiles.h"

#include <png.h>

#include <algorithm>

#include "config/FileIo.h"
#include "config/UserFolders.h"
#include "helplib/BugReportText.h"
#include "platform/win32/Win32Desktop.h"

namespace helplib::win32 {

namespace fs = std::filesystem;

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0, nullptr,
                                             nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                              length, nullptr, nullptr);
    }
    return utf8;
}

std::wstring FromUtf8(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                              length);
    }
    return wide;
}

std::string PathText(const fs::path& path) { return ToUtf8(path.native()); }

fs::path DefaultReportFolder() {
    const auto data = config::UserDataFolder(config::UserFolderEnvironment::Current());
    return data ? *data / L"bug-reports" : fs::path();
}

std::string ReadOptionsText(const fs::path& settingsFile) {
    const config::FileContents contents = config::ReadWholeFile(settingsFile);
    if (contents.status != config::FileContents::Status::Ok) {
        return std::string(kNoSettingsFileText);
    }
    return contents.bytes.substr(0, kMaxOptionsBytes);
}

std::string WindowsLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // the '\n' that follows brings its own
        }
        if (text[i] == '\n') {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

std::string WriteNewFile(const fs::path& file, std::string_view bytes, bool* exists) {
    if (exists != nullptr) {
        *exists = false;
    }
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (exists != nullptr) {
            *exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        }
        return "CreateFileW(" + PathText(file) + "): error " + std::to_string(error);
    }
    std::string failure;
    std::size_t written = 0;
    while (written < bytes.size() && failure.empty()) {
        const DWORD chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size() - written, std::size_t{1} << 20));
        DWORD done = 0;
        if (!::WriteFile(handle, bytes.data() + written, chunk, &done, nullptr) || done == 0) {
            failure = "WriteFile(" + PathText(file) + "): error " +
                      std::to_string(::GetLastError());
        }
        written += done;
    }
    if (failure.empty() && !::FlushFileBuffers(handle)) {
        failure = "FlushFileBuffers(" + PathText(file) + "): error " +
                  std::to_string(::GetLastError());
    }
    ::CloseHandle(handle);
    if (!failure.empty()) {
        ::DeleteFileW(file.c_str());  // ours: made a moment ago under CREATE_NEW
    }
    return failure;
}

std::optional<fs::path> WriteReportFile(const fs::path& folder, std::string_view stamp,
                                        std::string_view text) {
    if (folder.empty() || !config::CreatePrivateFolder(folder).empty()) {
        return std::nullopt;
    }
    const std::string bytes = WindowsLineEnds(text);
    for (int attempt = 1; attempt <= kMaxReportNameAttempts; ++attempt) {
        const fs::path file = folder / FromUtf8(ReportFileName(stamp, attempt));
        bool exists = false;
        if (WriteNewFile(file, bytes, &exists).empty()) {
            return file;
        }
        if (!exists) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<ScreenPicture> CaptureWindow(HWND window) {
    const platform::win32::Win32Desktop desktop;
    const auto id = static_cast<platform::WindowId>(reinterpret_cast<std::uintptr_t>(window));
    const std::optional<platform::Rect> frame =
        window != nullptr ? desktop.OuterRect(id) : std::nullopt;
    platform::Image24 image;
    if (!frame || frame->Width() <= 0 || frame->Height() <= 0 ||
        !desktop.Capture({frame->left, frame->top}, frame->Width(), frame->Height(), image)) {
        return std::nullopt;
    }
    // Blue-green-red rows from the bottom, to red-green-blue rows from the top.
    ScreenPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row =
            image.bits.data() + static_cast<std::size_t>(image.height - 1 - y) * image.stride;
        std::uint8_t* out = picture.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
        for (int x = 0; x < image.width; ++x) {
            out[x * 3 + 0] = row[x * 3 + 2];
            out[x * 3 + 1] = row[x * 3 + 1];
            out[x * 3 + 2] = row[x * 3 + 0];
        }
    }
    return picture;
}

std::string EncodePng(const ScreenPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), 0, nullptr) ||
        size == 0) {
        png_image_free(&image);
        return {};
    }
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(), 0,
                                   nullptr)) {
        png_image_free(&image);
        return {};
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace helplib::win32
