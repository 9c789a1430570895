// One companion per session, across real processes: a holder in a process of its own
// (win32-lock-holder), a second start in this one.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "config/InstanceLock.h"
#include "platform/win32/Win32Desktop.h"

namespace {

namespace fs = std::filesystem;
using Outcome = config::InstanceLock::Outcome;

/// The longest a started process may take to end after it was killed.
constexpr DWORD kEndLimitMs = 20000;
/// The longest the system may take to hand the foreground to another process's window.
constexpr auto kForegroundLimit = std::chrono::seconds(5);
constexpr auto kPollStep = std::chrono::milliseconds(10);

fs::path FreshFolder() {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return fs::temp_directory_path() / ("zindle-lock-test-" + std::to_string(stamp)) /
           "Runevault Zindle";
}

/// The holder process, killed and reaped at the end of the test.
class Holder {
public:
    Holder(const fs::path& folder, const std::string& display) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE writeEnd = nullptr;
        if (!::CreatePipe(&output_, &writeEnd, &inherit, 0) ||
            !::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0)) {
            ADD_FAILURE() << "CreatePipe: error " << ::GetLastError();
            return;
        }
        std::wstring command = L"\"" + fs::path(ZINDLE_LOCK_HOLDER).wstring() + L"\" \"" +
                               folder.wstring() + L"\" \"" + fs::path(display).wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                              nullptr, nullptr, &startup, &process_);
        ::CloseHandle(writeEnd);  // ours closed: the pipe ends when the holder does
        if (!started) {
            ADD_FAILURE() << "cannot start " << ZINDLE_LOCK_HOLDER << ": error "
                          << ::GetLastError();
        }
    }
    ~Holder() {
        Kill();
        ::CloseHandle(output_);
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
    }

    /// Its first line: "held <window>" once it holds the lock (or what went wrong). Bounded by
    /// the holder's life: the read ends when it writes a line or its end of the pipe closes.
    std::string FirstLine() {
        std::string line;
        char c = 0;
        DWORD read = 0;
        while (line.size() < 256 && ::ReadFile(output_, &c, 1, &read, nullptr) && read == 1 &&
               c != '\n') {
            line += c;
        }
        return line;
    }

    /// Ends it as a crash would: no destructor, no release.
    void Kill() {
        if (process_.hProcess != nullptr &&
            ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.hProcess, 9);
            EXPECT_EQ(::WaitForSingleObject(process_.hProcess, kEndLimitMs), WAIT_OBJECT_0);
        }
    }

    DWORD ProcessId() const { return process_.dwProcessId; }

private:
    HANDLE output_ = nullptr;
    PROCESS_INFORMATION process_{};
};

TEST(InstanceLockWin32, ASecondStartFindsTheFirstAndItsWindowAndAKillFreesIt) {
    const fs::path folder = FreshFolder();
    const std::string display = "WinSta0\\Default-test" + std::to_string(::GetCurrentProcessId());
    std::optional<std::uintptr_t> published;
    {
        Holder first(folder, display);
        const std::string line = first.FirstLine();
        ASSERT_EQ(line.rfind("held ", 0), 0u) << line;
        published = std::stoull(line.substr(5), nullptr, 16);

        const config::InstanceLock second = config::InstanceLock::Acquire(folder, display);
        ASSERT_EQ(second.Result(), Outcome::HeldElsewhere) << second.Error();
        EXPECT_EQ(second.HolderRecord().pid, static_cast<std::int64_t>(first.ProcessId()));
        ASSERT_TRUE(second.HolderRecord().window);
        EXPECT_EQ(*second.HolderRecord().window, *published);
        // The handle is the holder's own window: what a second start brings to the front.
        const HWND window = reinterpret_cast<HWND>(*published);
        EXPECT_TRUE(::IsWindow(window));
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        EXPECT_EQ(owner, first.ProcessId());
        // What a second start does with it before it ends.
        platform::win32::Win32Desktop desktop;
        const auto id = static_cast<platform::WindowId>(*published);
        EXPECT_TRUE(desktop.BringToFront(id));
        const auto deadline = std::chrono::steady_clock::now() + kForegroundLimit;
        while (desktop.Foreground() != id && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollStep);
        }
        EXPECT_EQ(desktop.Foreground(), id);

        // Another desktop name is another lock.
        config::InstanceLock elsewhere = config::InstanceLock::Acquire(folder, display + "-other");
        EXPECT_EQ(elsewhere.Result(), Outcome::Acquired) << elsewhere.Error();

        first.Kill();
        // Killed without a word: the system closed its handle, so the lock is free again,
        // and the new holder's record replaces the dead one's.
        config::InstanceLock third = config::InstanceLock::Acquire(folder, display);
        ASSERT_EQ(third.Result(), Outcome::Acquired) << third.Error();
        ASSERT_TRUE(third.PublishWindow(0x1234));

        // Held by this process now: a start in another process finds it taken and this
        // process's window, not the dead holder's.
        Holder fourth(folder, display);
        EXPECT_EQ(fourth.FirstLine().rfind("not held", 0), 0u);
        const config::InstanceLock fifth = config::InstanceLock::Acquire(folder, display);
        EXPECT_EQ(fifth.Result(), Outcome::HeldElsewhere);
        EXPECT_EQ(fifth.HolderRecord().window, std::optional<std::uint64_t>(0x1234));
        EXPECT_EQ(fifth.HolderRecord().pid, std::optional<std::int64_t>(::GetCurrentProcessId()));
    }
    // Released on destruction: free again without any process ending.
    config::InstanceLock again = config::InstanceLock::Acquire(folder, display);
    EXPECT_EQ(again.Result(), Outcome::Acquired) << again.Error();
    std::error_code ignored;
    fs::remove_all(folder.parent_path(), ignored);
}

}  // namespace
