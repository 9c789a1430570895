#include "image/CxIOFile.h"

namespace screen {

CxIOFile::CxIOFile(std::FILE* stream) : stream_(stream) {}

CxIOFile::~CxIOFile() { Close(); }

bool CxIOFile::Open(const std::string& fileName, const char* mode) {
    Close();
    stream_ = std::fopen(fileName.c_str(), mode);
    owned_ = stream_ != nullptr;
    return stream_ != nullptr;
}

bool CxIOFile::Close() {
    bool closed = true;
    if (stream_ != nullptr && owned_) {
        closed = std::fclose(stream_) == 0;
    }
    stream_ = nullptr;
    owned_ = false;
    return closed;
}

std::size_t CxIOFile::Read(void* buffer, std::size_t size, std::size_t count) {
    return stream_ == nullptr ? 0 : std::fread(buffer, size, count, stream_);
}

std::size_t CxIOFile::Write(const void* buffer, std::size_t size, std::size_t count) {
    return stream_ == nullptr ? 0 : std::fwrite(buffer, size, count, stream_);
}

bool CxIOFile::Seek(long offset, int origin) {
    return stream_ != nullptr && std::fseek(stream_, offset, origin) == 0;
}

long CxIOFile::Tell() { return stream_ == nullptr ? 0 : std::ftell(stream_); }

long CxIOFile::Size() {
    if (stream_ == nullptr) {
        return -1;
    }
    const long position = std::ftell(stream_);
    if (position < 0 || std::fseek(stream_, 0, SEEK_END) != 0) {
        return -1;
    }
    const long size = std::ftell(stream_);
    std::fseek(stream_, position, SEEK_SET);
    return size;
}

bool CxIOFile::Flush() { return stream_ != nullptr && std::fflush(stream_) == 0; }

bool CxIOFile::AtEnd() { return stream_ == nullptr || std::feof(stream_) != 0; }

long CxIOFile::ErrorCode() { return stream_ == nullptr ? -1 : std::ferror(stream_); }

bool CxIOFile::PutByte(std::uint8_t byte) {
    return stream_ != nullptr && std::fputc(byte, stream_) != EOF;
}

long CxIOFile::GetByte() {
    if (stream_ == nullptr) {
        return -1;
    }
    const int byte = std::fgetc(stream_);
    return byte == EOF ? -1 : static_cast<long>(byte);
}

}  // namespace screen
