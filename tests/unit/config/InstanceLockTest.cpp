#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "config/InstanceLock.h"

namespace config {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Outcome = InstanceLock::Outcome;

TEST(InstanceLock, FileNameIsOnePerDisplay) {
    const std::pair<const char*, const char*> cases[] = {
        {":0", "display-_0.lock"},
        {":0.0", "display-_0.lock"},  // screen 0 of display 0: the same display
        {":0.1", "display-_0.lock"},
        {"unix:0", "display-_0.lock"},
        {":12", "display-_12.lock"},
        {"localhost:10.0", "display-localhost_10.lock"},  // forwarded: another display
        {"../../etc/x:0", "display-.._.._etc_x_0.lock"},  // no separator survives
        {"/tmp/launch-abc/org.xquartz:0", "display-_tmp_launch-abc_org.xquartz_0.lock"},
        {"", "display-_.lock"},
    };
    for (const auto& [display, name] : cases) {
        EXPECT_EQ(InstanceLock::FileNameFor(display), name) << display;
    }
}

TEST(InstanceLock, HolderRecordIsParsedForgivingly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> pid;
        std::optional<std::uint64_t> window;
    };
    const Case cases[] = {
        {"pid=123\nwindow=0x2a00003\n", 123, 0x2a00003},
        {"pid=123\n", 123, std::nullopt},
        {"pid=123\nwindow=", 123, std::nullopt},  // cut short while being written
        {"window=0x10\npid=9", 9, 0x10},
        {"pid=-5\nwindow=0x0\n", std::nullopt, std::nullopt},
        {"pid=12x\nwindow=zz\n", std::nullopt, std::nullopt},
        {"pid=99999999999999999999999\n", std::nullopt, std::nullopt},
        {"\x01\xff garbage=1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const InstanceLock::Holder holder = InstanceLock::ParseHolder(c.text);
        EXPECT_EQ(holder.pid, c.pid) << c.text;
        EXPECT_EQ(holder.window, c.window) << c.text;
    }
}

TEST(InstanceLock, SecondStartOnTheSameDisplayFindsTheFirstAndItsWindow) {
    TempFolder runtime;
    const fs::path folder = runtime / "runevault-zindle";
    InstanceLock first = InstanceLock::Acquire(folder, ":7");
    ASSERT_EQ(first.Result(), Outcome::Acquired) << first.Error();
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(first.Path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Before the first has a window: its pid only.
    const InstanceLock early = InstanceLock::Acquire(folder, ":7.0");
    EXPECT_EQ(early.Result(), Outcome::HeldElsewhere);
    EXPECT_EQ(early.HolderRecord().pid, getpid());
    EXPECT_FALSE(early.HolderRecord().window);

    ASSERT_TRUE(first.PublishWindow(0x4400007));
    const InstanceLock second = InstanceLock::Acquire(folder, "unix:7");
    EXPECT_EQ(second.Result(), Outcome::HeldElsewhere);
    EXPECT_EQ(second.HolderRecord().pid, getpid());
    EXPECT_EQ(second.HolderRecord().window, 0x4400007u);

    // Another display is another game.
    const InstanceLock other = InstanceLock::Acquire(folder, ":8");
    EXPECT_EQ(other.Result(), Outcome::Acquired) << other.Error();
}

TEST(InstanceLock, EndsWithItsHolderEvenWhenTheHolderDies) {
    TempFolder runtime;
    const fs::path folder = runtime / "runevault-zindle";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock = InstanceLock::Acquire(folder, ":3");
        const char state = lock.Result() == Outcome::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &state, 1);
        pause();  // killed below, without any chance to clean up
        _exit(0);
    }
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    ASSERT_EQ(state, 'y');
    const InstanceLock whileAlive = InstanceLock::Acquire(folder, ":3");
    EXPECT_EQ(whileAlive.Result(), Outcome::HeldElsewhere);
    EXPECT_EQ(whileAlive.HolderRecord().pid, child);

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const InstanceLock afterDeath = InstanceLock::Acquire(folder, ":3");
    EXPECT_EQ(afterDeath.Result(), Outcome::Acquired) << afterDeath.Error();
    EXPECT_EQ(ReadBytes(afterDeath.Path()), "pid=" + std::to_string(getpid()) + "\n");
}

TEST(InstanceLock, ReleasedWhenDestroyed) {
    TempFolder runtime;
    {
        const InstanceLock lock = InstanceLock::Acquire(runtime / "z", ":1");
        ASSERT_EQ(lock.Result(), Outcome::Acquired);
    }
    EXPECT_EQ(InstanceLock::Acquire(runtime / "z", ":1").Result(), Outcome::Acquired);
}

TEST(InstanceLock, ForeignThingsAtTheLockFileAreNeverUsed) {
    TempFolder runtime;
    const fs::path folder = runtime / "z";
    ASSERT_EQ(InstanceLock::Acquire(folder, ":0").Result(), Outcome::Acquired);
    const fs::path name = folder / InstanceLock::FileNameFor(":0");
    fs::remove(name);
    WriteBytes(runtime / "precious", "keep");
    fs::create_symlink(runtime / "precious", name);
    const InstanceLock throughLink = InstanceLock::Acquire(folder, ":0");
    EXPECT_EQ(throughLink.Result(), Outcome::Failed);
    EXPECT_NE(throughLink.Error().find(name.string()), std::string::npos) << throughLink.Error();
    EXPECT_EQ(ReadBytes(runtime / "precious"), "keep");

    fs::remove(name);
    fs::create_directory(name);
    EXPECT_EQ(InstanceLock::Acquire(folder, ":0").Result(), Outcome::Failed);

    // A runtime folder that others can write is not used at all.
    chmod(folder.c_str(), 0777);
    const InstanceLock shared = InstanceLock::Acquire(folder, ":5");
    EXPECT_EQ(shared.Result(), Outcome::Failed);
    EXPECT_NE(shared.Error().find("other users"), std::string::npos) << shared.Error();
}

}  // namespace
}  // namespace config
