// The Windows front end's rules that need no window: which addresses reach the shell, and the
// menu command ids.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/Commands.h"
#include "app/win32/CommandIds.h"
#include "app/win32/WebAddress.h"

namespace {

struct AddressCase {
    const char* url;
    bool opened;
};

class WebAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddressTest, OnlyHttpAddressesWithAHostReachTheShell) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(app::win32::IsWebAddress(c.url), c.opened) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddressTest,
    ::testing::Values(
        AddressCase{"https://www.zindle.example", true},
        AddressCase{"http://game.example/room.php?tab=50", true},
        AddressCase{"HTTPS://WWW.ZINDLE.EXAMPLE/contact-support.php", true},
        // Anything the shell would run or open as a file.
        AddressCase{"calc.exe", false}, AddressCase{"C:\\Windows\\System32\\cmd.exe", false},
        AddressCase{"file:///C:/Windows/win.ini", false},
        AddressCase{"javascript:alert(1)", false}, AddressCase{"mailto:a@b.example", false},
        AddressCase{"\\\\server\\share\\x.exe", false},
        // A web scheme without a host, or with text that would change the command line.
        AddressCase{"https://", false}, AddressCase{"https:///path", false},
        AddressCase{"http://host name", false}, AddressCase{"https://a.example\" & calc", false},
        AddressCase{"https://a.example/\tx", false}, AddressCase{"", false},
        AddressCase{"https://a.example/\xc3\xa9", false}));

TEST(WebAddressTest, VeryLongAddressesAreRefused) {
    EXPECT_TRUE(app::win32::IsWebAddress("https://a.example/" + std::string(2000, 'x')));
    EXPECT_FALSE(app::win32::IsWebAddress("https://a.example/" + std::string(2100, 'x')));
}

TEST(CommandIdsTest, EveryCommandHasItsOwnIdAndComesBackFromIt) {
    std::set<int> ids;
    for (int value = 0; value <= static_cast<int>(app::Command::Exit); ++value) {
        const auto command = static_cast<app::Command>(value);
        const int id = app::win32::MenuCommandId(command);
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " given twice";
        EXPECT_EQ(app::win32::CommandOfId(id), command) << "id " << id;
    }
    // The notification-area menu's Options is the menu bar's Options.
    EXPECT_EQ(app::win32::CommandOfId(app::win32::kTrayOptionsId), app::Command::ProgramOptions);
    EXPECT_FALSE(app::win32::CommandOfId(1).has_value());
    EXPECT_FALSE(app::win32::CommandOfId(0).has_value());
}

TEST(CommandIdsTest, MenuBarItemsAndButtonsUseTheDocumentedIds) {
    using app::Command;
    EXPECT_EQ(app::win32::MenuCommandId(Command::ShowHint), app::kShowHintControl);
    EXPECT_EQ(app::win32::MenuCommandId(Command::AutoPlay), app::kAutoPlayControl);
    EXPECT_EQ(app::win32::MenuCommandId(Command::ProgramOptions), 32771);
    EXPECT_EQ(app::win32::MenuCommandId(Command::Room50Plus), 32785);
    EXPECT_EQ(app::win32::MenuCommandId(Command::BugReport), 32777);
    EXPECT_EQ(app::win32::MenuCommandId(Command::Exit), 57665);
}

}  // namespace
