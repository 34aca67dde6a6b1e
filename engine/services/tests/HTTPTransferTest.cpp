#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Demo.h"
#include "engine/services/HTTPTransfer.h"
#include "engine/services/tests/DemoTickHost.h"
#include "engine/services/tests/LoopbackServer.h"
#include "platform/testing/ChildProcess.h"

namespace Brisk {
namespace {

using httptest::LoopbackServer;
using httptest::Script;
using demotest::TickHost;

// A listener on 127.0.0.1 whose queue of connections not yet accepted is
// full: the system drops further connection requests unanswered, so a
// connect to it stays in progress, and nothing leaves the machine.
class FullListener {
public:
    FullListener() {
        mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // A queue of length 0 holds one connection.
        if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(mListen, 0) != 0 ||
            getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        mPort = ntohs(a.sin_port);
        mQueued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (mQueued < 0 || connect(mQueued, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        pollfd waiting{mListen, POLLIN, 0};  // the connection is in the queue
        mReady = poll(&waiting, 1, 10000) == 1;
    }
    ~FullListener() {
        if (mQueued >= 0) close(mQueued);
        if (mListen >= 0) close(mListen);
    }
    bool Ready() const { return mReady; }
    int Port() const { return mPort; }

private:
    int mListen = -1;
    int mQueued = -1;
    int mPort = 0;
    bool mReady = false;
};

// Polls as an owner would, until the result is final; a generous cap turns
// a hang into a failure.
int WaitForResult(HTTPTransfer& t) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int code;
    while ((code = t.ResultCode()) == HTTPTransfer::kInProgress && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return code;
}

TEST(HTTPTransferTest, URLsSplitIntoHostPortAndPath) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://scores.example.com/cgi/post.php?x=1", "scores.example.com", 80, "/cgi/post.php?x=1"},
        {"scores.example.com:8080", "scores.example.com", 8080, "/"},
        {"http://10.0.0.7:81/", "10.0.0.7", 81, "/"},
        {"//host:12ab/p", "host", 12, "/p"},
        {"http://host:/p", "host", 0, "/p"},
        {"", "", 80, "/"},
    };
    for (const Case& c : cases) {
        const HTTPTransfer::Target t = HTTPTransfer::SplitTarget(c.url);
        EXPECT_EQ(t.host, c.host) << c.url;
        EXPECT_EQ(t.port, c.port) << c.url;
        EXPECT_EQ(t.path, c.path) << c.url;
    }
}

// The bytes on the wire: every line ends in CR LF, the Host line never
// carries the port, the form is sent as it stands.
TEST(HTTPTransferTest, TheServerReceivesTheFormRequestByteForByte) {
    const std::string form = "Data=ab+c/d==&Name=x y";
    LoopbackServer server(Script{{"HTTP/1.0 200 OK\r\n\r\n"}});
    HTTPTransfer t;
    t.PostForm(server.Url("/hs/post.php"), form);
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kFinished);
    server.Join();
    const std::string expected =
        "POST /hs/post.php HTTP/1.0\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "User-Agent: Mozilla/4.0 (compatible; corvel)\r\n"
        "Host: 127.0.0.1\r\n"
        "Content-Length: 22\r\n"
        "Connection: close\r\n"
        "\r\n"
        "Data=ab+c/d==&Name=x y";
    EXPECT_EQ(server.Request(), expected);
    EXPECT_EQ(HTTPTransfer::FormRequest(HTTPTransfer::SplitTarget(server.Url("/hs/post.php")), form), expected);

    LoopbackServer empty(Script{{"HTTP/1.0 200 OK\r\n\r\n"}});
    t.PostForm(empty.Url(), "");
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kFinished);
    empty.Join();
    EXPECT_NE(empty.Request().find("Content-Length: 0\r\nConnection: close\r\n\r\n"), std::string::npos);
}

struct ServerCase {
    const char* name;
    Script script;
    int result;
    std::string body;
    int timeLimitMs = 30000;
};

std::string Slowly(const std::string& text, std::vector<std::string>& pieces) {
    for (size_t i = 0; i < text.size(); i += 1 + i % 3) pieces.push_back(text.substr(i, 1 + i % 3));
    return text;
}

std::vector<ServerCase> ServerCases() {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    Script slow;
    Slowly(ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n", slow.pieces);
    slow.pauseMs = 2;
    slow.closeAfter = false;
    Script huge{{"HTTP/1.0 200 OK\r\n\r\n", std::string(40000, 'h')}};
    Script silent;
    silent.silent = true;
    Script reset{{"HTTP/1.0 200 OK\r\n\r\n", "part one"}, 1};
    reset.resetAtEnd = true;
    Script headers{{ok}, 0, false};  // 80 KiB of short header lines, kept open
    // A body longer than its length where the length ends with a receive of
    // 256 bytes: what lies behind it has come, though no receive took it yet.
    const size_t bodyBytes = 256 - (ok + "Content-Length: 999\r\n\r\n").size();
    Script pastAPiece{
        {ok + "Content-Length: " + std::to_string(bodyBytes) + "\r\n\r\n" + std::string(bodyBytes, 'p') + "extra"}, 0,
        false};
    Script stalled{{ok + "Content-Length: 10\r\n\r\nabc"}, 0, false};
    for (int i = 0; i < 1280; ++i) headers.pieces.push_back("X-Padding: " + std::string(51, 'p') + "\r\n");
    return {
        {"length, kept open", Script{{ok + "Content-Length: 5\r\n\r\nhello"}, 0, false}, 0, "hello"},
        {"chunked, kept open", Script{{ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}, 0, false},
         0, "hello"},
        {"chunked in small pieces", slow, 0, "hello, world"},
        {"until close", Script{{"HTTP/1.0 200 OK\r\n\r\n", "part one, ", "part two"}, 1}, 0, "part one, part two"},
        {"404", Script{{"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"}}, 3, ""},
        {"500", Script{{"HTTP/1.1 500 Internal\r\n\r\n"}}, 4, ""},
        {"another 2xx than 200", Script{{"HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"}}, 4, ""},
        // Header names compare without case.
        {"lower-case header", Script{{ok + "transfer-encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}}, 0,
         "hello"},
        // A reset is no close: the reply may have gone on.
        {"until close, ended by a reset", reset, 4, "part one"},
        // The request asks for no coding: one in another cannot be read.
        {"chunked over gzip", Script{{ok + "Transfer-Encoding: chunked, gzip\r\n\r\n2\r\nab\r\n0\r\n\r\n"}}, 4,
         ""},
        {"cut short before its length", Script{{ok + "Content-Length: 10\r\n\r\nabcd"}}, 4, "abcd"},
        {"cut short before its last chunk", Script{{ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n"}}, 4,
         "ab"},
        {"endless headers", headers, 4, ""},
        {"garbage", Script{{"\x16\x03\x01 not a reply at all\r\n\r\n"}}, 4, ""},
        {"nothing", Script{{}}, 4, ""},
        {"huge", huge, 4, std::string(32767, 'h')},
        {"length at the body limit", Script{{ok + "Content-Length: 32767\r\n\r\n" + std::string(32767, 'l')}, 0, false},
         0, std::string(32767, 'l')},
        {"length, kept open, bytes past it", Script{{ok + "Content-Length: 5\r\n\r\nhello world"}, 0, false}, 4,
         "hello"},
        {"bytes past the length behind a receive", pastAPiece, 4, std::string(bodyBytes, 'p')},
        // A server that took the connection and stalls did not answer in
        // time; it was reached.
        {"silent past the time limit", silent, HTTPTransfer::kTimedOut, "", 200},
        {"stalled in the body past the time limit", stalled, HTTPTransfer::kTimedOut, "abc", 200},
    };
}

TEST(HTTPTransferTest, RepliesOfEveryKindEndWithTheirResult) {
    for (const ServerCase& c : ServerCases()) {
        LoopbackServer server(c.script);
        HTTPTransfer t;
        HTTPTransfer::Limits limits;
        limits.timeLimit = std::chrono::milliseconds(c.timeLimitMs);
        t.SetLimits(limits);
        t.PostFormURL(server.Url(), "a=1");
        // On a busy machine the transfer may have ended before this line
        // runs; a result still in progress after the content was read was in
        // progress while it was read.
        const std::string early = t.Content();
        if (t.ResultCode() == HTTPTransfer::kInProgress)
            EXPECT_EQ(early, "") << c.name << ": no content while in progress";
        EXPECT_EQ(WaitForResult(t), c.result) << c.name;
        EXPECT_EQ(t.Content(), c.body) << c.name;
        EXPECT_TRUE(server.Accepted()) << c.name;
    }
}

TEST(HTTPTransferTest, ConnectionAndLookupFailuresHaveTheirOwnResults) {
    int closedPort;
    {
        LoopbackServer gone(Script{});
        closedPort = gone.Port();
    }
    HTTPTransfer t;
    t.PostForm("http://127.0.0.1:" + std::to_string(closedPort) + "/", "x");
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kConnectFailed);

    std::vector<std::string> asked;
    t.SetResolver([&asked](const std::string& host, platform::Ipv4Address&) {
        asked.push_back(host);
        return false;
    });
    t.PostForm("http://scores.invalid:8080/post", "x");
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kNoAddress);
    EXPECT_EQ(asked, std::vector<std::string>{"scores.invalid"});

    // A name goes to the resolver; its answer is where the connection goes.
    LoopbackServer server(Script{{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    t.SetResolver([](const std::string& host, platform::Ipv4Address& a) {
        a = {127, 0, 0, 1};
        return host == "scores.example.com";
    });
    t.PostForm("http://scores.example.com:" + std::to_string(server.Port()) + "/", "x");
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kFinished);
    EXPECT_EQ(t.Content(), "ok");
    server.Join();
    EXPECT_NE(server.Request().find("Host: scores.example.com\r\n"), std::string::npos);

    // A connect that is never answered ends at the time limit with a socket
    // error, not as a refused connection.
    FullListener full;
    ASSERT_TRUE(full.Ready());
    HTTPTransfer unanswered;
    HTTPTransfer::Limits limits;
    limits.timeLimit = std::chrono::milliseconds(300);
    unanswered.SetLimits(limits);
    unanswered.PostForm("http://127.0.0.1:" + std::to_string(full.Port()) + "/", "x");
    EXPECT_EQ(WaitForResult(unanswered), HTTPTransfer::kSocketError);
}

// A send the peer refuses, and a socket that cannot be made, have their own results.
TEST(HTTPTransferTest, AFailedSendAndNoSocketHaveTheirOwnResults) {
    Script reset;
    reset.reset = true;
    LoopbackServer server(reset);
    HTTPTransfer t;
    // More than the two sockets' buffers hold, so that sending meets the reset.
    t.PostForm(server.Url(), std::string(size_t(16) << 20, 'd'));
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kSendFailed);
    EXPECT_EQ(t.Content(), "");

    // No descriptor left for the socket: the lowest free one becomes the
    // limit. Both belong to the whole process, and an ending thread still
    // opens descriptors: the sanitizers check its object's type with a pipe
    // the first time they meet that type. So no other thread may run from
    // the measuring on (the server's and the worker's are joined), and a
    // worker's ending is checked once more just before, so that the one
    // ending under the limit needs no pipe.
    server.Join();
    t.WaitUntilDone();
    ASSERT_EQ(platform::OtherThreads(), std::vector<std::string>{});
    t.SetResolver([](const std::string&, platform::Ipv4Address&) { return false; });
    t.PostForm("http://nowhere/", "x");
    t.WaitUntilDone();
    ASSERT_EQ(t.ResultCode(), HTTPTransfer::kNoAddress);
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const rlimit none{rlim_t(lowestFree), saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    t.PostForm("http://127.0.0.1:9/", "x");
    t.WaitUntilDone();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(t.ResultCode(), HTTPTransfer::kSocketError);
}

TEST(HTTPTransferTest, AbortEndsARunningRequestWithAborted) {
    Script silent;
    silent.silent = true;
    LoopbackServer server(silent);
    HTTPTransfer t;
    t.PostForm(server.Url(), "x");
    while (!server.Accepted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(t.ResultCode(), HTTPTransfer::kInProgress);
    t.RequestAbort();
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kAborted);
    EXPECT_EQ(t.Content(), "");
}

// Demo playback replays transfer ids in order, so each step takes exactly
// as many as it did when the demo was recorded.
TEST(HTTPTransferTest, TransferIdsCountConstructionClearAndTwoPerRequest) {
    HTTPTransfer a;
    HTTPTransfer b;
    EXPECT_EQ(b.TransferId(), a.TransferId() + 1);
    const int start = b.TransferId();
    b.Clear();
    EXPECT_EQ(b.TransferId(), start + 1);
    b.SetResolver([](const std::string&, platform::Ipv4Address&) { return false; });
    b.PostForm("http://nowhere/", "");
    EXPECT_EQ(b.TransferId(), start + 3);
    b.WaitUntilDone();
    EXPECT_EQ(b.ResultCode(), HTTPTransfer::kNoAddress);
    b.Clear();
    EXPECT_EQ(b.ResultCode(), HTTPTransfer::kIdle);
    EXPECT_EQ(b.URL(), "");
    HTTPTransfer c;
    EXPECT_EQ(c.TransferId(), start + 5);
}

// --------------------------------------------------------------- with a demo

struct Seen {
    int tick, result;
    std::string content;
    bool operator==(const Seen& o) const { return tick == o.tick && result == o.result && content == o.content; }
};

// The owner's side of an exchange, one poll per update: a first request to
// a silent server is replaced while it runs, the second gets its reply.
std::vector<Seen> PlayOwner(TickHost& host, HTTPTransfer& t, const std::string& silentUrl, const std::string& url,
                            int lastTick) {
    std::vector<Seen> seen;
    host.count = 3;
    t.PostForm(silentUrl, "first");
    seen.push_back({host.count, t.ResultCode(), t.Content()});
    host.count = 4;
    t.PostForm(url, "second");
    for (host.count = 5;; ++host.count) {
        const int code = t.ResultCode();
        if (host.count == 5 || seen.back().result != code) seen.push_back({host.count, code, t.Content()});
        if (code != HTTPTransfer::kInProgress || host.count >= lastTick) break;
        if (lastTick > 10000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return seen;
}

TEST(HTTPTransferTest, ARecordedExchangePlaysBackWithoutTheNetwork) {
    Script silent;
    silent.silent = true;
    LoopbackServer silentServer(silent);
    LoopbackServer server(Script{{"HTTP/1.0 200 OK\r\n\r\n", "the scores"}, 50});

    HTTPTransfer::RestartTransferIds(500);
    TickHost recordHost;
    Demo recording(recordHost);
    recording.SetProductVersion("1.02");
    recording.SetRecording(true);
    std::vector<Seen> live;
    int lastTick;
    {
        HTTPTransfer t(&recording);
        live = PlayOwner(recordHost, t, silentServer.Url(), server.Url(), 1000000);
        lastTick = recordHost.count;
    }
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0], (Seen{3, HTTPTransfer::kInProgress, ""}));
    EXPECT_EQ(live[1].result, HTTPTransfer::kInProgress);
    EXPECT_EQ(live.back().result, HTTPTransfer::kFinished);
    EXPECT_EQ(live.back().content, "the scores");

    // One record per change the owner saw; nothing for the replaced request's end.
    DemoStream in;
    in.StartReading(recording.Stream().Bytes());
    std::vector<std::string> records;
    for (DemoRecord r; in.ReadRecord(r);)
        records.push_back(std::to_string(r.tick) + " " + std::to_string(r.a) + " " + std::to_string(r.b) + " " +
                          r.bytes);
    const std::vector<std::string> expected = {"3 502 2 ", "5 504 2 ",
                                               std::to_string(lastTick) + " 504 0 the scores"};
    EXPECT_EQ(records, expected);

    HTTPTransfer::RestartTransferIds(500);
    TickHost playHost;
    Demo playing(playHost);
    playing.SetProductVersion("1.02");
    playing.SetPlaying(true);
    std::string error;
    ASSERT_TRUE(playing.LoadDemoBytes(recording.DemoFileBytes(), error)) << error;
    HTTPTransfer t(&playing);
    t.SetResolver([](const std::string&, platform::Ipv4Address&) {
        ADD_FAILURE() << "a replay opened a connection";
        return false;
    });
    EXPECT_EQ(PlayOwner(playHost, t, "http://127.0.0.1:1/", "http://127.0.0.1:1/", lastTick), live);
    EXPECT_EQ(playing.NextRecordTick(), -1);
    EXPECT_TRUE(playHost.failures.empty());
}

}  // namespace
}  // namespace Brisk
