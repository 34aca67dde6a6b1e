#pragma once
// One outgoing TCP connection over IPv4, non-blocking from the start, for
// code that drives it with short waits so that it can be stopped between
// them. Sending never raises SIGPIPE; a peer that has gone away is a failed
// send. A connect that the kernel reports as finished is checked for its real
// outcome (a refused connection also makes the socket writable).
//
// The name lookup is a function of its own so that tests can replace it and
// never query a real name server.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// An IPv4 address in the order it is written: "127.0.0.1" is {127, 0, 0, 1}.
using Ipv4Address = std::array<uint8_t, 4>;

// Turns a host name or a dotted address into an IPv4 address; false when there is none.
using HostResolver = std::function<bool(const std::string& host, Ipv4Address& address)>;

// A dotted address ("10.0.0.1") as it stands; false for anything else.
bool ParseDottedAddress(const std::string& text, Ipv4Address& address);

// The system's lookup: a dotted address as it stands, else the first IPv4
// address the system's resolver gives for the name. Safe on any thread; it
// blocks for as long as the resolver takes.
bool ResolveHost(const std::string& host, Ipv4Address& address);

class TcpConnection {
public:
    enum class Connect { Connected, InProgress, Failed };
    enum class Wait { Ready, TimedOut, Failed };
    // Send and Receive: nothing could be moved now, try again after a wait.
    static constexpr long kWouldBlock = -2;

    TcpConnection() = default;
    ~TcpConnection() { Close(); }
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Creates the non-blocking socket; false when the system gives none.
    bool Open();
    bool IsOpen() const { return mFd >= 0; }
    // Starts connecting; a port outside 1..65535 fails at once.
    Connect StartConnect(const Ipv4Address& address, int port);
    // After the socket became writable: whether the connection was made.
    bool Connected() const;
    // Waits up to `timeoutMs` for the socket to become readable and/or
    // writable. A pending error or a hang-up counts as ready (the next call
    // reports it); Failed only when the wait itself failed.
    Wait WaitFor(bool readable, bool writable, int timeoutMs) const;
    // Bytes sent (above 0), kWouldBlock, or -1 when the send failed.
    long Send(const char* data, size_t size);
    // Bytes received (above 0), 0 when the peer closed, kWouldBlock, or -1 on an error.
    long Receive(char* data, size_t size);
    void Close();

private:
    int mFd = -1;
};

}  // namespace platform
