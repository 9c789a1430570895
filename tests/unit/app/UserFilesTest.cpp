#include "app/UserFiles.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(UserFilesTest, RefusedCalibrationFilesAreNamedOneALine) {
    CalibrationStart start;
    EXPECT_EQ(start.RefusedText(), "") << "nothing refused, nothing to say";
    start.load.problems = {"templates/157.bmp: not a BMP file", "glyphs/tokens.txt: line 3"};
    EXPECT_EQ(start.RefusedText(),
              "These calibration files were refused; the built-in pictures or fonts they would "
              "have replaced are used:\n\ntemplates/157.bmp: not a BMP file\n"
              "glyphs/tokens.txt: line 3");
}

}  // namespace
}  // namespace app
