/*
 * Drives one non-blocking IPv4 stream socket through POSIX calls, and turns host text into four
 * address bytes. Open makes the descriptor (closing any earlier one), StartConnect begins the
 * connect, WaitFor polls for readiness, and Connected reads SO_ERROR to learn the outcome. Send
 * and Receive then move bytes. mFd is -1 while closed, and each method checks it first.
 */
#include "platform/TcpConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

Ipv4Address FromInAddr(const in_addr& in) {
    Ipv4Address a;
    std::memcpy(a.data(), &in.s_addr, 4);  // s_addr is in network order, as written
    return a;
}

}  // namespace

bool ParseDottedAddress(const std::string& text, Ipv4Address& address) {
    in_addr in{};
    if (inet_pton(AF_INET, text.c_str(), &in) != 1) return false;
    address = FromInAddr(in);
    return true;
}

bool ResolveHost(const std::string& host, Ipv4Address& address) {
    if (ParseDottedAddress(host, address)) return true;
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The hint asks only for IPv4, but the loop below still checks each entry's family and takes
    // the first match.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr) {
            address = FromInAddr(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}

bool TcpConnection::Open() {
    Close();
    mFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return mFd >= 0;
}

TcpConnection::Connect TcpConnection::StartConnect(const Ipv4Address& address, int port) {
    // The port is checked before the cast below, where 65536 would wrap to 0.
    if (mFd < 0 || port < 1 || port > 65535) return Connect::Failed;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&to.sin_addr.s_addr, address.data(), 4);
    int rc;
    // Repeated while a signal interrupts the call.
    do {
        rc = connect(mFd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return Connect::Connected;
    return errno == EINPROGRESS ? Connect::InProgress : Connect::Failed;
}

bool TcpConnection::Connected() const {
    int error = 0;
    socklen_t size = sizeof error;
    return mFd >= 0 && getsockopt(mFd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

TcpConnection::Wait TcpConnection::WaitFor(bool readable, bool writable, int timeoutMs) const {
    if (mFd < 0) return Wait::Failed;
    pollfd p{};
    p.fd = mFd;
    p.events = static_cast<short>((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
    // A negative timeout becomes 0, so the call returns at once instead of blocking without end.
    const int rc = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    // An interrupted poll counts as a timeout, so the caller simply waits again.
    if (rc < 0) return errno == EINTR ? Wait::TimedOut : Wait::Failed;
    if (rc == 0) return Wait::TimedOut;
    if (p.revents & POLLNVAL) return Wait::Failed;
    return Wait::Ready;
}

long TcpConnection::Send(const char* data, size_t size) {
    if (mFd < 0) return -1;
    const ssize_t n = send(mFd, data, size, MSG_NOSIGNAL);
    // A zero return counts as a failure, so Send never returns 0.
    if (n >= 0) return n > 0 ? static_cast<long>(n) : -1;
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? kWouldBlock : -1;
}

long TcpConnection::Receive(char* data, size_t size) {
    if (mFd < 0) return -1;
    const ssize_t n = recv(mFd, data, size, 0);
    if (n >= 0) return static_cast<long>(n);
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? kWouldBlock : -1;
}

void TcpConnection::Close() {
    // Resetting to -1 makes a second Close, or the destructor after one, do nothing.
    if (mFd >= 0) close(mFd);
    mFd = -1;
}

}  // namespace platform
