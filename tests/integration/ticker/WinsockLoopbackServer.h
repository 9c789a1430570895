#pragma once
// An HTTP server on the loopback interface for tests of Windows programs (Winsock): the ticker
// download's own tests, and the companion's strip fed by a real download.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off: winsock2.h must come before windows.h
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tickertest {

/// The longest a request header may be before the server gives up on it.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;
/// How often the server looks whether it is to stop while it waits for a connection.
inline constexpr long kAcceptPollUs = 50'000;

/// An HTTP server on 127.0.0.1 with one fixed answer: a status and a body, or silence (the
/// connection is accepted and held without a byte of reply until the server stops).
class LoopbackServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool silent = false;
    };

    explicit LoopbackServer(Answer answer) : answer_(std::move(answer)) {
        WSADATA data;
        started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof(address);
        if (listener_ == INVALID_SOCKET ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback: error " << ::WSAGetLastError();
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        for (SOCKET held : held_) {
            ::closesocket(held);
        }
        if (listener_ != INVALID_SOCKET) {
            ::closesocket(listener_);
        }
        if (started_) {
            ::WSACleanup();
        }
    }

    std::string Url(const std::string& path = "/tickertext/ticker.txt") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests() const { return requests_; }
    std::string LastRequest() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastRequest_;
    }

private:
    void Serve() {
        while (!stop_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            timeval wait{0, kAcceptPollUs};
            if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) {
                continue;
            }
            const SOCKET client = ::accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) {
                continue;
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos &&
                   request.size() < kMaxRequestBytes) {
                const int got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(got));
            }
            ++requests_;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                lastRequest_ = request;
            }
            if (answer_.silent) {
                held_.push_back(client);
                continue;
            }
            const std::string reply =
                "HTTP/1.1 " + std::to_string(answer_.status) +
                " Answer\r\nContent-Length: " + std::to_string(answer_.body.size()) +
                "\r\nConnection: close\r\n\r\n" + answer_.body;
            std::size_t sent = 0;
            while (sent < reply.size()) {
                const int count =
                    ::send(client, reply.data() + sent, static_cast<int>(reply.size() - sent), 0);
                if (count <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(count);
            }
            ::shutdown(client, SD_SEND);
            ::closesocket(client);
        }
    }

    Answer answer_;
    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::vector<SOCKET> held_;
    mutable std::mutex mutex_;
    std::string lastRequest_;
};

}  // namespace tickertest
