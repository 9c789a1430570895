#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "tests/x11/ChildProcess.h"
#include "tests/x11/XServer.h"

namespace x11test {

/// One zindle_x11_test_client process with its window, on a given server.
class TestClient {
public:
    /// Starts the client with `arguments` and waits for its window; null (with `error`)
    /// when it did not come up within ChildProcess::kWaitLimit.
    static std::unique_ptr<TestClient> Start(const XServer& server,
                                             const std::vector<std::string>& arguments,
                                             std::string& error);
    /// The same on a display given by name (":N"), such as an XWayland server's.
    static std::unique_ptr<TestClient> Start(const std::string& displayName,
                                             const std::vector<std::string>& arguments,
                                             std::string& error);

    platform::WindowId Window() const { return window_; }
    platform::WindowId Child() const { return child_; }
    /// Sends a command (raise, lower, iconify, map, unmap, destroy) and waits until done.
    bool Command(const std::string& command);
    /// The next reported event line starting with `prefix`, or std::nullopt after the limit.
    std::optional<std::string> NextEvent(const std::string& prefix);
    /// The next reported input line of any kind.
    std::optional<std::string> NextLine();

private:
    explicit TestClient(ChildProcess process) : process_(std::move(process)) {}
    ChildProcess process_;
    platform::WindowId window_ = platform::kNoWindow;
    platform::WindowId child_ = platform::kNoWindow;
};

}  // namespace x11test
