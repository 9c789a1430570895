#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Helpers the fuzz targets share: a reader that takes numbers off the front of the input, a
// check that stops the run where a property fails, and a private scratch folder.
namespace fuzz {

/// A property of the code under test; a failure is reported as a crash with this input.
inline void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

/// Takes bytes off the front of the fuzzer's input; once it is used up every number is 0.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    /// A number in [low, high], from two bytes.
    int InRange(int low, int high) {
        const int word = Byte() << 8 | Byte();
        return low + word % (high - low + 1);
    }
    bool Flag() { return (Byte() & 1) != 0; }
    /// What is left of the input.
    const std::uint8_t* Rest() const { return data_ + at_; }
    std::size_t RestSize() const { return size_ - at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

/// A file's bytes, whole ("" when it cannot be read).
inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A folder of this process alone, removed when the process ends. In memory where the system
/// offers it: the settings file is synced on every save, and a disk makes that the whole cost
/// of an execution.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zindle-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    /// Writes the bytes to a file of the folder and returns its path.
    std::filesystem::path Write(const std::string& name, const std::uint8_t* data,
                                std::size_t size) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(static_cast<bool>(out));
        return file;
    }

private:
    std::filesystem::path path_;
};

}  // namespace fuzz
