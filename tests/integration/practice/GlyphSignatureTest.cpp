#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recog/GlyphSignature.h"
#include "recog/GlyphTables.h"

namespace {

recog::GlyphMask MaskFromRows(const std::vector<std::string>& rows) {
    recog::GlyphMask mask;
    mask.height = static_cast<int>(rows.size());
    mask.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const std::string& row : rows) {
        for (char c : row) {
            mask.ink.push_back(c == '#' ? 1 : 0);
        }
    }
    return mask;
}

TEST(RunSignature, EncodesTheEightOfTheTokenFontRowByRow) {
    const recog::GlyphMask eight = MaskFromRows({
        "...####...", "..######..", ".###..###.", ".###..###.", ".###..###.", "..######..",
        "...####...", "..##..##..", ".###..###.", ".###..###.", ".###..###.", "..######..",
        "...####...",
    });
    const std::vector<std::int32_t> expected = {
        3, 4, 3, 0, 2, 6, 2, 0, 1, 3, 2, 3, 1, 0, 1, 3, 2, 3, 1, 0, 1, 3, 2, 3, 1, 0, 2, 6, 2, 0,
        3, 4, 3, 0, 2, 2, 2, 2, 2, 0, 1, 3, 2, 3, 1, 0, 1, 3, 2, 3, 1, 0, 1, 3, 2, 3, 1, 0, 2, 6,
        2, 0, 3, 4, 3, 0, -1};
    EXPECT_EQ(recog::EncodeRunSignature(eight), expected);
}

TEST(RunSignature, RowWithoutInkIsOneRunOfTheWidth) {
    EXPECT_EQ(recog::EncodeRunSignature(MaskFromRows({".....", ".##.."})),
              (std::vector<std::int32_t>{5, 0, 1, 2, 2, 0, -1}));
}

TEST(FrameGlyph, KeepsOneEmptyColumnEachSideAndOnlyTheInkRows) {
    const recog::GlyphMask framed =
        recog::FrameGlyph(MaskFromRows({"......", "..#...", "..##..", "......"}));
    EXPECT_EQ(framed.width, 4);
    EXPECT_EQ(framed.height, 2);
    EXPECT_EQ(recog::EncodeRunSignature(framed),
              (std::vector<std::int32_t>{1, 1, 2, 0, 1, 2, 1, 0, -1}));
    EXPECT_EQ(recog::FrameGlyph(MaskFromRows({"...", "..."})).width, 0);
}

TEST(FrameGlyph, EmptyColumnInsideSplitsTheGlyph) {
    EXPECT_TRUE(recog::HasContiguousColumns(MaskFromRows({".#.", "##."})));
    EXPECT_FALSE(recog::HasContiguousColumns(MaskFromRows({"#.#", "#.#"})));
}

TEST(CharacterCode, DigitsLettersAndZero) {
    struct Case {
        char character;
        std::int32_t code;
    };
    const Case cases[] = {{'0', -9999}, {'1', -1}, {'9', -9}, {'A', -65}, {'J', -74},
                          {'K', -75},   {'Q', -81}, {'T', -84}};
    for (const Case& c : cases) {
        EXPECT_EQ(recog::CharacterCode(c.character), c.code) << c.character;
        EXPECT_EQ(recog::CharacterFromCode(c.code), c.character) << c.code;
    }
    EXPECT_FALSE(recog::CharacterCode('\x03').has_value());
    EXPECT_EQ(recog::CharacterFromCode(-100000), '.');
}

// Record: three rows of three runs each; the signature varies per case.
TEST(SignatureMatchesRecord, ToleratesOnePixelAndCountsLargerDifferences) {
    const std::vector<std::int32_t> record = {2, 3, 2, 0, 2, 3, 2, 0, 2, 3, 2, 0, -65};
    struct Case {
        const char* what;
        std::vector<std::int32_t> signature;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"identical", {2, 3, 2, 0, 2, 3, 2, 0, 2, 3, 2, 0, -1}, true},
        {"one pixel off in every run", {3, 4, 1, 0, 1, 2, 3, 0, 3, 2, 3, 0, -1}, true},
        {"two runs off by two", {4, 3, 2, 0, 2, 5, 2, 0, 2, 3, 2, 0, -1}, true},
        {"three runs off by two", {4, 3, 2, 0, 2, 5, 2, 0, 2, 3, 4, 0, -1}, false},
        {"one row with other run count", {7, 0, 2, 3, 2, 0, 2, 3, 2, 0, -1}, true},
        {"two rows with other run counts", {7, 0, 7, 0, 2, 3, 2, 0, -1}, false},
        {"one row more", {2, 3, 2, 0, 2, 3, 2, 0, 2, 3, 2, 0, 7, 0, -1}, false},
        {"one row less", {2, 3, 2, 0, 2, 3, 2, 0, -1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recog::SignatureMatchesRecord(c.signature, record, 2, 1), c.matches) << c.what;
    }
}

TEST(GlyphTable, HasTheThreeSetsWithTheirCharacters) {
    struct Case {
        std::int32_t set;
        std::size_t records;
        std::string characters;
        int minRows;
        int maxRows;
    };
    const Case cases[] = {
        {recog::kTokenGlyphSet, 20, "86951470321395640287", 9, 13},
        {recog::kRankGlyphSet, 42, "8J3924QQ5K6AT2547973KQKQKQQ7T7TA9TTTT33266", 20, 21},
        {recog::kBetGlyphSet, 3, "312", 13, 13},
    };
    for (const Case& c : cases) {
        const auto section = recog::FindSection(recog::GlyphTable(), c.set);
        ASSERT_TRUE(section.has_value()) << c.set;
        EXPECT_EQ(section->runTolerance, 2);
        EXPECT_EQ(section->rowTolerance, 1);
        ASSERT_EQ(section->records.size(), c.records) << c.set;
        std::string characters;
        for (const auto record : section->records) {
            characters += recog::CharacterFromCode(record.back());
            const auto rows = std::count(record.begin(), record.end(), 0);
            EXPECT_GE(rows, c.minRows) << c.set << " " << characters;
            EXPECT_LE(rows, c.maxRows) << c.set << " " << characters;
        }
        EXPECT_EQ(characters, c.characters) << c.set;
    }
    EXPECT_FALSE(recog::FindSection(recog::GlyphTable(), 2004).has_value());
}

// Every glyph must read back as itself: an earlier record of another character that also
// matches would make the reader misread it.
TEST(GlyphTable, EveryRecordReadsBackAsItsOwnCharacter) {
    for (const std::int32_t set :
         {recog::kTokenGlyphSet, recog::kRankGlyphSet, recog::kBetGlyphSet}) {
        const auto section = recog::FindSection(recog::GlyphTable(), set);
        ASSERT_TRUE(section.has_value());
        for (const auto record : section->records) {
            std::vector<std::int32_t> signature(record.begin(), record.end());
            signature.back() = recog::kSignatureEnd;
            EXPECT_EQ(recog::MatchSignature(*section, signature),
                      recog::CharacterFromCode(record.back()))
                << "set " << set;
        }
    }
}

}  // namespace
