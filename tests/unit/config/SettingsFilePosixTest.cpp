#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SettingsFileFixture.h"
#include "TempFolder.h"
#include "config/SettingsFile.h"

// The settings file where POSIX shows more than Windows can: what the kernel saw the load and
// the save do, FIFOs planted at the name, the permission bits of a folder made for the file.
namespace config {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

/// What the kernel reports happening to the names in one folder (inotify), so a test sees
/// how often a file is opened and renamed onto, not just what it holds at the end.
class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        // Closes are watched too: the kernel merges identical events in a row, so ten opens
        // with nothing between them would arrive as one.
        EXPECT_GE(inotify_add_watch(
                      fd_, folder.c_str(),
                      IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MOVED_TO | IN_CREATE),
                  0);
    }
    ~FolderWatch() { close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    struct Counts {
        int opensOfName = 0;      ///< opens of `name`
        int renamesOntoName = 0;  ///< renames that put a file under `name`
        int filesCreated = 0;     ///< files created under any name (temporaries)
    };
    /// Everything reported since the last call. The kernel queues an event before the call
    /// that caused it returns, so nothing is still on its way.
    Counts Drain(const std::string& name) {
        Counts counts;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                return counts;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const bool isName = event->len > 0 && name == event->name;
                counts.opensOfName += (event->mask & IN_OPEN) && isName ? 1 : 0;
                counts.renamesOntoName += (event->mask & IN_MOVED_TO) && isName ? 1 : 0;
                counts.filesCreated += (event->mask & IN_CREATE) ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
};

TEST_F(SettingsFileTest, LoadReadsTheFileOnceAndSaveReplacesItInOneStep) {
    ASSERT_TRUE(SaveSettings(Settings{}, file));
    FolderWatch watch(folder.Path());

    LoadFromFile();
    const FolderWatch::Counts load = watch.Drain("Quorvane.ini");
    EXPECT_EQ(load.opensOfName, 1) << "every option comes from one read";
    EXPECT_EQ(load.filesCreated, 0);

    const Settings changed{2, false, true, false, true, 3, true, "/s/a.wav", 4, false};
    ASSERT_TRUE(SaveSettings(changed, file));
    const FolderWatch::Counts save = watch.Drain("Quorvane.ini");
    EXPECT_EQ(save.opensOfName, 1) << "one read keeps the other lines";
    EXPECT_EQ(save.filesCreated, 1) << "one temporary";
    EXPECT_EQ(save.renamesOntoName, 1) << "all ten options arrive in one rename";
    EXPECT_EQ(LoadFromFile(), changed);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Quorvane.ini"});
}

TEST_F(SettingsFileTest, SaveOverAFifoFailsWithoutWaitingAndLeavesItThere) {
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    const SaveResult saved = SaveSettings(Settings{}, file);
    EXPECT_FALSE(saved.Ok());
    EXPECT_NE(saved.error.find("cannot read"), std::string::npos) << saved.error;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Quorvane.ini"});
}

TEST_F(SettingsFileTest, SaveIntoAMissingFolderCreatesItForTheOwnerOnly) {
    const std::filesystem::path nested = folder / "xdg" / "runevault-zindle" / "Quorvane.ini";
    ASSERT_TRUE(SaveSettings(Settings{}, nested));
    for (const auto& created : {folder / "xdg", folder / "xdg" / "runevault-zindle"}) {
        EXPECT_EQ(std::filesystem::status(created).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << created;
    }
}

TEST_F(SettingsFileTest, LoadOfAFifoGivesDefaultsWithoutWaiting) {
    // Nobody ever writes into the FIFO: a load that opened it for reading would never return.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(LoadFromFile(), Settings{});
}

}  // namespace
}  // namespace config
