#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tickertest {

/// A small HTTP server on 127.0.0.1 for the download tests: one responder for every request.
class LoopbackHttpServer {
public:
    /// Called with the client socket after the request head was read. Returns whether to
    /// close the connection (false: keep it open and silent until the server stops).
    using Responder = std::function<bool(int clientFd)>;

    explicit LoopbackHttpServer(Responder responder);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port; }
    std::string Url(const std::string& path = "/tickertext/ticker.txt") const;
    int Requests() const { return requests.load(); }

    static Responder Reply(int status, std::string body);
    static Responder Redirect(std::string location);
    /// Accepts and never answers.
    static Responder Silent();
    /// Streams `bytes` of filler, announcing the length or not.
    static Responder Stream(std::size_t bytes, bool announceLength);

private:
    void Serve();

    Responder responder;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    std::vector<int> heldConnections;
    std::thread thread;
};

/// A TLS server (openssl s_server -WWW) serving files of `root` with a self-signed
/// certificate for "localhost", generated at start. Available() is false when openssl is
/// missing or the server did not come up.
class SelfSignedHttpsServer {
public:
    explicit SelfSignedHttpsServer(std::filesystem::path root);
    ~SelfSignedHttpsServer();
    SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
    SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;

    bool Available() const { return pid > 0; }
    std::string Url(const std::string& host, const std::string& path) const;
    std::filesystem::path CertificateFile() const { return root / "cert.pem"; }

private:
    std::filesystem::path root;
    int port = 0;
    pid_t pid = -1;
};

/// A fresh empty folder, removed with its content at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

}  // namespace tickertest
