#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/TcpConnection.h"

namespace platform {
namespace {

// A listening socket on 127.0.0.1 with a port of the system's choice.
struct Listener {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    Listener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            ADD_FAILURE() << "no loopback listener";
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
};

const Ipv4Address kLoopback{127, 0, 0, 1};

bool ConnectAndWait(TcpConnection& c, int port) {
    if (!c.Open()) return false;
    const auto started = c.StartConnect(kLoopback, port);
    if (started == TcpConnection::Connect::Failed) return false;
    if (started == TcpConnection::Connect::InProgress &&
        c.WaitFor(false, true, 5000) != TcpConnection::Wait::Ready)
        return false;
    return c.Connected();
}

TEST(TcpConnectionTest, DottedAddressesParseAndNamesDoNot) {
    Ipv4Address a{};
    EXPECT_TRUE(ParseDottedAddress("10.1.2.254", a));
    EXPECT_EQ(a, (Ipv4Address{10, 1, 2, 254}));
    for (const char* bad : {"", "example.invalid", "1.2.3", "1.2.3.256", "127.0.0.1:80"})
        EXPECT_FALSE(ParseDottedAddress(bad, a)) << bad;
    // The system lookup takes a dotted address as it stands, without asking anyone.
    ASSERT_TRUE(ResolveHost("127.0.0.1", a));
    EXPECT_EQ(a, kLoopback);
}

// A refused connection also makes the socket writable: only the socket's
// pending error tells it apart from a made one.
TEST(TcpConnectionTest, RefusedConnectIsToldApartFromAMadeOne) {
    int closedPort;
    {
        Listener gone;
        closedPort = gone.port;
    }
    TcpConnection refused;
    EXPECT_FALSE(ConnectAndWait(refused, closedPort));

    Listener open;
    TcpConnection made;
    EXPECT_TRUE(ConnectAndWait(made, open.port));

    TcpConnection badPort;
    ASSERT_TRUE(badPort.Open());
    EXPECT_EQ(badPort.StartConnect(kLoopback, 0), TcpConnection::Connect::Failed);
    EXPECT_EQ(badPort.StartConnect(kLoopback, 70000), TcpConnection::Connect::Failed);
}

// Sending to a peer that has gone fails with -1 instead of killing the
// process with SIGPIPE; receiving reports the close as 0.
TEST(TcpConnectionTest, APeerThatHasGoneIsAFailedSendNotASignal) {
    Listener server;
    TcpConnection c;
    ASSERT_TRUE(ConnectAndWait(c, server.port));
    const int peer = accept(server.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char byte;
    EXPECT_EQ(c.Receive(&byte, 1), TcpConnection::kWouldBlock);
    close(peer);
    ASSERT_EQ(c.WaitFor(true, false, 5000), TcpConnection::Wait::Ready);
    EXPECT_EQ(c.Receive(&byte, 1), 0);

    const std::string data(4096, 'x');
    long result = 0;
    for (int i = 0; i < 1000 && result != -1; ++i) {
        c.WaitFor(false, true, 100);
        result = c.Send(data.data(), data.size());
    }
    EXPECT_EQ(result, -1);
}

}  // namespace
}  // namespace platform
