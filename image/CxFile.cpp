#include "image/CxFile.h"

namespace screen {

bool CxFile::PutByte(std::uint8_t byte) { return Write(&byte, 1, 1) == 1; }

long CxFile::GetByte() {
    std::uint8_t byte = 0;
    return Read(&byte, 1, 1) == 1 ? static_cast<long>(byte) : -1;
}

}  // namespace screen
