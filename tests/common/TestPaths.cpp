#include "tests/common/TestPaths.h"

namespace zindle::test {

std::string SourceDir() {
    return ZINDLE_SOURCE_DIR;
}

std::string FixtureDir() {
    return SourceDir() + "/tests/fixtures/practice";
}

std::string AltFixtureDir() {
    return SourceDir() + "/tests/fixtures/practice-alt";
}

}  // namespace zindle::test
