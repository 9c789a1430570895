#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace tickertest {
namespace {

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads the request head (up to the blank line), bounded in size and time.
void ReadRequestHead(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 2000) <= 0) {
            return;
        }
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) {
            return;
        }
        head.append(buffer, static_cast<std::size_t>(count));
    }
}

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool CanConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Runs a program with arguments (no shell), in `directory`; the child's pid or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& directory,
            bool quiet) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

int RunToEnd(const std::vector<std::string>& args, const std::filesystem::path& directory) {
    const pid_t pid = Spawn(args, directory, true);
    if (pid <= 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Responder responder) : responder(std::move(responder)) {
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd, 16) != 0) {
        throw std::runtime_error("loopback server: bind/listen failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping = true;
    thread.join();
    for (const int fd : heldConnections) {
        ::close(fd);
    }
    ::close(listenFd);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void LoopbackHttpServer::Serve() {
    while (!stopping) {
        pollfd waiting{listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        ++requests;
        ReadRequestHead(client);
        if (responder(client)) {
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        } else {
            heldConnections.push_back(client);
        }
    }
}

LoopbackHttpServer::Responder LoopbackHttpServer::Reply(int status, std::string body) {
    return [status, body](int fd) {
        SendAll(fd, "HTTP/1.1 " + std::to_string(status) +
                        " Status\r\nContent-Type: text/plain\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n");
        SendAll(fd, body);
        return true;
    };
}

LoopbackHttpServer::Responder LoopbackHttpServer::Redirect(std::string location) {
    return [location](int fd) {
        SendAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + location +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return true;
    };
}

LoopbackHttpServer::Responder LoopbackHttpServer::Silent() {
    return [](int) { return false; };
}

LoopbackHttpServer::Responder LoopbackHttpServer::Stream(std::size_t bytes, bool announceLength) {
    return [bytes, announceLength](int fd) {
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        if (announceLength) {
            head += "Content-Length: " + std::to_string(bytes) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        if (!SendAll(fd, head)) {
            return true;
        }
        const std::string chunk(64 * 1024, 'A');
        for (std::size_t sent = 0; sent < bytes; sent += chunk.size()) {
            if (!SendAll(fd, std::string_view(chunk).substr(0, std::min(chunk.size(), bytes - sent)))) {
                break;  // the client gave up, as it should
            }
        }
        return true;
    };
}

SelfSignedHttpsServer::SelfSignedHttpsServer(std::filesystem::path root) : root(std::move(root)) {
    const int made = RunToEnd({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                               "-keyout", "key.pem", "-out", "cert.pem", "-days", "1", "-subj",
                               "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"},
                              this->root);
    if (made != 0) {
        return;
    }
    port = FreeLoopbackPort();
    pid = Spawn({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                 "cert.pem", "-key", "key.pem", "-WWW", "-quiet"},
                this->root, true);
    if (pid <= 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!CanConnect(port)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SelfSignedHttpsServer::~SelfSignedHttpsServer() {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

std::string SelfSignedHttpsServer::Url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(port) + path;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zindle-ticker-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace tickertest
