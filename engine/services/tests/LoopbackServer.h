#pragma once
// Test support: a one-connection HTTP server on 127.0.0.1 (a port of the
// system's choice) that plays a script. It captures the request (headers
// and the announced body), then sends the reply pieces with an optional
// pause between them, then closes, resets the connection, or keeps it until
// the client closes it. Everything waits in short slices and stops when the object goes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

struct Script {
    std::vector<std::string> pieces;  // the reply, sent in these pieces
    int pauseMs = 0;                  // between pieces
    bool closeAfter = true;           // false: wait for the client to close
    bool silent = false;              // accept, read the request, never answer
    bool reset = false;               // accept, read the first bytes and reset the connection
    bool resetAtEnd = false;          // reset the connection after the reply instead of closing it
};

class LoopbackServer {
public:
    explicit LoopbackServer(Script script) : mScript(std::move(script)) {
        mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(mListen, 4) != 0 ||
            getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            std::abort();
        mPort = ntohs(a.sin_port);
        mThread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        mStop = true;
        Join();
        close(mListen);
    }

    int Port() const { return mPort; }
    std::string Url(const std::string& path = "/score") const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }
    // Waits for the connection to end; then the captured request is complete.
    void Join() {
        if (mThread.joinable()) mThread.join();
    }
    std::string Request() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequest;
    }
    bool Accepted() const { return mAccepted; }

private:
    // Waits for `events` on `fd` in slices until it comes or the server stops.
    bool WaitFor(int fd, short events) {
        while (!mStop) {
            pollfd p{fd, events, 0};
            if (poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    void Serve() {
        if (!WaitFor(mListen, POLLIN)) return;
        const int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        mAccepted = true;
        if (mScript.reset) {
            // Once the client sends: closing without lingering answers it with a reset.
            char first[256];
            if (WaitFor(fd, POLLIN)) recv(fd, first, sizeof first, 0);
            CloseWithReset(fd);
            return;
        }
        ReadRequest(fd);
        if (!mScript.silent) {
            for (size_t i = 0; i < mScript.pieces.size() && !mStop; ++i) {
                if (i > 0 && mScript.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(mScript.pauseMs));
                const std::string& piece = mScript.pieces[i];
                for (size_t sent = 0; sent < piece.size() && WaitFor(fd, POLLOUT);) {
                    const ssize_t n = send(fd, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<size_t>(n);
                }
            }
        }
        if (mScript.resetAtEnd) {
            CloseWithReset(fd);
            return;
        }
        if (mScript.silent || !mScript.closeAfter) {
            char drain[256];
            while (WaitFor(fd, POLLIN) && recv(fd, drain, sizeof drain, 0) > 0) {
            }
        }
        close(fd);
    }

    static void CloseWithReset(int fd) {
        const linger now{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        close(fd);
    }

    void ReadRequest(int fd) {
        std::string got;
        char piece[512];
        for (;;) {
            const size_t end = got.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t at = got.find("Content-Length: ");
                const size_t length = at == std::string::npos ? 0 : std::strtoul(got.c_str() + at + 16, nullptr, 10);
                if (got.size() >= end + 4 + length) break;
            }
            if (!WaitFor(fd, POLLIN)) break;
            const ssize_t n = recv(fd, piece, sizeof piece, 0);
            if (n <= 0) break;
            got.append(piece, static_cast<size_t>(n));
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mRequest = got;
    }

    Script mScript;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mAccepted{false};
    std::thread mThread;
    std::mutex mMutex;
    std::string mRequest;
};

}  // namespace httptest
