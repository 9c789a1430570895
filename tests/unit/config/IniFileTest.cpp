#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "config/IniFile.h"

namespace config {
namespace {

using namespace std::string_literals;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct IntCase {
    std::string text;
    std::int32_t expected;
};

class ParseIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIntTest, ReadsLikeTheProfileIntConversion) {
    EXPECT_EQ(IniFile::ParseInt(GetParam().text), GetParam().expected)
        << "text '" << GetParam().text.substr(0, 40) << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIntTest,
    ::testing::Values(IntCase{"4", 4}, IntCase{"  12", 12}, IntCase{"\t-0012", -12},
                      IntCase{"+7", 7}, IntCase{"-3", -3}, IntCase{"12abc", 12}, IntCase{"3 4", 3},
                      IntCase{"1e3", 1}, IntCase{"0x10", 0}, IntCase{"abc", 0}, IntCase{"", 0},
                      IntCase{"-", 0}, IntCase{"+-3", 0}, IntCase{"- 3", 0},
                      IntCase{"2147483647", kMax}, IntCase{"-2147483648", kMin},
                      // Beyond 32 bits the value wraps modulo 2^32.
                      IntCase{"2147483648", kMin}, IntCase{"4294967296", 0},
                      IntCase{"4294967297", 1}, IntCase{"-4294967297", -1},
                      // 10^10000 is a multiple of 2^32.
                      IntCase{std::string(10000, '9'), -1},
                      IntCase{"-" + std::string(10000, '9'), 1},
                      IntCase{"1" + std::string(9999, '0'), 0},
                      IntCase{"7\0"
                              "9"s,
                              7}));

// One text with everything the reader must tell apart.
const char* const kMixedText =
    "; a comment line\n"
    "Orphan:=1\n"
    "[SPEED]\n"
    "PlaySpeed:=7\n"
    "PlaySpeed=9\n"
    "  playspeed:  =  8  \n"
    "[ general ]   trailing junk\n"
    "AlwaysHint: = 0\n"
    "garbage line without equals\n"
    "=no key\n"
    "Empty:=\n"
    "Spaced:=  a b  c  \n"
    "Equals:=x=y\n"
    "[SPEED]\n"
    "PlaySpeed:=2\n"
    "Second:=only in the second SPEED\n"
    "[Unclosed\n"
    "Key:=u\n";

struct FindCase {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

class FindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTest, FindsTheFirstMatchOfTheFirstSection) {
    const IniFile ini = IniFile::Parse(kMixedText);
    const FindCase& c = GetParam();
    EXPECT_EQ(ini.Find(c.section, c.key), c.expected) << c.section << " / " << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindTest,
    ::testing::Values(
        FindCase{"SPEED", "PlaySpeed:", "7"},      // first of the duplicates
        FindCase{"speed", "PLAYSPEED:", "7"},      // names ignore letter case
        FindCase{"SPEED", "PlaySpeed", "9"},       // the colon is part of the key
        FindCase{"GENERAL", "AlwaysHint:", "0"},   // blanks around names and values trimmed
        FindCase{"General", "Empty:", ""},         // present but empty
        FindCase{"GENERAL", "Spaced:", "a b  c"},  // inner blanks kept
        FindCase{"GENERAL", "Equals:", "x=y"},     // the first '=' splits
        FindCase{"GENERAL", "garbage line without equals", std::nullopt},
        FindCase{"GENERAL", "PlaySpeed:", std::nullopt},
        FindCase{"SPEED", "Second:", std::nullopt},  // only the first SPEED section counts
        FindCase{"SPEED", "AlwaysHint:", std::nullopt},
        FindCase{"", "Orphan:", std::nullopt},  // keys before any section belong nowhere
        FindCase{"Unclosed", "Key:", "u"},      // a header without ']' still opens one
        FindCase{"NOSUCH", "PlaySpeed:", std::nullopt}, FindCase{"SPEED", "", std::nullopt}));

TEST(IniFile, CrLfLinesReadWithoutTheirCarriageReturn) {
    const IniFile ini = IniFile::Parse("[SOUND]\r\nSoundFile:=a.wav\r\nPlaySoundOnStart2:=1\r\n");
    EXPECT_EQ(ini.Find("SOUND", "SoundFile:"), "a.wav");
    EXPECT_EQ(ini.Find("SOUND", "PlaySoundOnStart2:"), "1");
}

TEST(IniFile, UnchangedTextComesBackByteForByte) {
    for (const std::string& text :
         {std::string(kMixedText), std::string("[A]\r\nk=v\r\n\r\n; c\r\n"),
          std::string("no newline at end"), std::string("mixed\r\nends\nhere\r\n"),
          "bin\0ary\xff\x01\n[x]\n"s, std::string()}) {
        EXPECT_EQ(IniFile::Parse(text).Text(), text);
    }
}

struct SetCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class SetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetTest, ChangesOnlyWhatItMust) {
    const SetCase& c = GetParam();
    IniFile ini = IniFile::Parse(c.before);
    ASSERT_TRUE(ini.Set(c.section, c.key, c.value));
    EXPECT_EQ(ini.Text(), c.after);
    EXPECT_EQ(ini.Find(c.section, c.key), std::string(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetTest,
    ::testing::Values(
        SetCase{"NewFile", "", "SPEED", "PlaySpeed:", "4", "[SPEED]\nPlaySpeed:=4\n"},
        SetCase{"ReplaceKeepsKeySpellingAndOtherLines",
                "; keep\n[speed]\n  playspeed: =7\nOther=x\n", "SPEED", "PlaySpeed:", "3",
                "; keep\n[speed]\n  playspeed: =3\nOther=x\n"},
        SetCase{"FirstDuplicateKeyUpdated", "[S]\nk:=1\nk:=2\n", "S", "K:", "9",
                "[S]\nk:=9\nk:=2\n"},
        SetCase{"FirstDuplicateSectionUpdated", "[S]\na=1\n[T]\n[S]\nk:=2\n", "S", "k:", "9",
                "[S]\na=1\nk:=9\n[T]\n[S]\nk:=2\n"},
        SetCase{"NewKeyBeforeBlankSeparator", "[A]\na=1\n\n[B]\nb=2\n", "A", "c", "3",
                "[A]\na=1\nc=3\n\n[B]\nb=2\n"},
        SetCase{"NewKeyInLastSectionWithoutNewline", "[A]\na=1", "A", "c", "3", "[A]\na=1\nc=3\n"},
        SetCase{"NewSectionAfterBlankLine", "[A]\na=1\n", "B", "b", "2", "[A]\na=1\n\n[B]\nb=2\n"},
        SetCase{"NewSectionAfterLastLineWithoutNewline", "[A]\na=1", "B", "b", "2",
                "[A]\na=1\n\n[B]\nb=2\n"},
        SetCase{"CrLfStyleKept", "[A]\r\na=1\r\n", "B", "b", "2",
                "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"},
        SetCase{"CrLfNewKey", "[A]\r\na=1\r\n\r\n", "A", "c", "3", "[A]\r\na=1\r\nc=3\r\n\r\n"},
        SetCase{"GarbageKept", "junk\0\xff\n[A]\nnoise\n"s, "A", "k", "v",
                "junk\0\xff\n[A]\nnoise\nk=v\n"s},
        SetCase{"ValueWithBlanksInside", "", "SOUND", "SoundFile:", "/my sounds/a b.wav",
                "[SOUND]\nSoundFile:=/my sounds/a b.wav\n"},
        SetCase{"EmptyValue", "[S]\nk=old\n", "S", "k", "", "[S]\nk=\n"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return info.param.name; });

TEST(IniFile, RefusesWhatCouldNotBeReadBackAsWritten) {
    const std::string before = "[A]\na=1\n";
    struct Refused {
        std::string section, key, value;
    };
    for (const Refused& r :
         {Refused{"A", "k", "line\nbreak"}, Refused{"A", "k", "cr\rhere"},
          Refused{"A", "k", "nul\0x"s}, Refused{"A", "k=x", "v"}, Refused{"A", "[k", "v"},
          Refused{"A]", "k", "v"}, Refused{"", "k", "v"}, Refused{"A", "  ", "v"},
          Refused{"A\nB", "k", "v"}}) {
        IniFile ini = IniFile::Parse(before);
        EXPECT_FALSE(ini.Set(r.section, r.key, r.value)) << r.section << "/" << r.key;
        EXPECT_EQ(ini.Text(), before);
    }
}

}  // namespace
}  // namespace config
