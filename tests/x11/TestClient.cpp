#include "tests/x11/TestClient.h"

#include <cstdio>

namespace x11test {

std::unique_ptr<TestClient> TestClient::Start(const XServer& server,
                                              const std::vector<std::string>& arguments,
                                              std::string& error) {
    return Start(server.DisplayName(), arguments, error);
}

std::unique_ptr<TestClient> TestClient::Start(const std::string& displayName,
                                              const std::vector<std::string>& arguments,
                                              std::string& error) {
    std::vector<std::string> argv{ZINDLE_X11_TEST_CLIENT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto process = ChildProcess::Start(argv, {"DISPLAY=" + displayName}, false, -1, error);
    if (!process) {
        return nullptr;
    }
    std::unique_ptr<TestClient> client(new TestClient(std::move(*process)));
    const auto ready = client->process_.WaitForLine("ready ");
    unsigned long window = 0;
    unsigned long child = 0;
    if (!ready || std::sscanf(ready->c_str(), "ready %lx %lx", &window, &child) != 2) {
        error = "test client did not report its window";
        return nullptr;
    }
    client->window_ = window;
    client->child_ = child;
    return client;
}

bool TestClient::Command(const std::string& command) {
    return process_.WriteLine(command) && process_.WaitForLine("ok " + command).has_value();
}

std::optional<std::string> TestClient::NextEvent(const std::string& prefix) {
    return process_.WaitForLine(prefix);
}

std::optional<std::string> TestClient::NextLine() { return process_.ReadLine(); }

}  // namespace x11test
