#include "image/CxIOFile.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using screen::CxIOFile;

TEST(CxIOFile, WithoutAStreamEveryOperationAnswersAsNone) {
    CxIOFile file;
    char buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 1, 4), 0u);
    EXPECT_EQ(file.Write(buffer, 1, 4), 0u);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_FALSE(file.Seek(0, SEEK_SET));
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.PutByte(1));
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.ErrorCode(), -1);
    EXPECT_EQ(file.GetByte(), -1);
    EXPECT_EQ(file.Size(), -1);
    EXPECT_TRUE(file.Close());
}

TEST(CxIOFile, ReadsWritesAndKeepsThePositionWhenSizing) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        CxIOFile file(stream);
        EXPECT_EQ(file.Write("abcdef", 2, 3), 3u);  // element count, not bytes
        EXPECT_TRUE(file.PutByte('g'));
        EXPECT_TRUE(file.Flush());
        EXPECT_TRUE(file.Seek(2, SEEK_SET));
        EXPECT_EQ(file.Size(), 7);
        EXPECT_EQ(file.Tell(), 2);
        EXPECT_EQ(file.GetByte(), 'c');
        char buffer[8] = {};
        EXPECT_EQ(file.Read(buffer, 1, 8), 4u);
        EXPECT_EQ(std::string(buffer, 4), "defg");
        EXPECT_EQ(file.GetByte(), -1);
        EXPECT_TRUE(file.AtEnd());
        EXPECT_EQ(file.ErrorCode(), 0);
    }
    // A wrapped stream is not closed by the wrapper: it can still be used.
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(stream), 'a');
    std::fclose(stream);
}

TEST(CxIOFile, OwnedStreamIsClosedByClose) {
    CxIOFile file;
    EXPECT_FALSE(file.Open("/nonexistent/zindle/file", "rb"));
    const std::string path = testing::TempDir() + "zindle-cxiofile";
    ASSERT_TRUE(file.Open(path, "wb"));
    EXPECT_TRUE(file.PutByte('x'));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Stream(), nullptr);
    ASSERT_TRUE(file.Open(path, "rb"));
    EXPECT_EQ(file.Size(), 1);
    std::remove(path.c_str());
}

}  // namespace
