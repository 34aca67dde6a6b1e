/*
 * Tests for SingleInstance, which lets one process per folder and product name be the first copy:
 * its Acquire returns First, and a later copy in another process gets HandedOver and leaves an
 * activation request. The first copy consumes that request through TakeActivationRequest. Later
 * copies run in child processes, either through InChild or a plain fork. Together the tests show
 * that separate names do not clash, that only the exact message activates, that a killed holder
 * frees the lock, and that an unmakeable folder gives Failed with an Error text.
 */
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempFolder.h"

namespace platform {
namespace {

// Runs `body` in a child process and returns its exit code (-1 when it did
// not exit, which fails the test with the reason).
template <class Body>
int InChild(Body body) {
    const ChildEnd end = RunInChild(body);
    // A child that was killed or crashed has no exit code to compare, so the test fails here with
    // the text describing how the child ended.
    if (!end.exited) ADD_FAILURE() << "the child: " << end.text;
    return end.exited ? end.code : -1;
}

TEST(SingleInstance, SecondProcessHandsOverToTheFirst) {
    TempFolder folder("single_instance_");
    const std::string dir = (folder.Path() / "run").string();  // made on demand
    SingleInstance first(dir, "Zelq");
    ASSERT_EQ(first.Acquire(), SingleInstance::Result::First) << first.Error();
    EXPECT_FALSE(first.TakeActivationRequest());

    const int second = InChild([&] {
        SingleInstance copy(dir, "Zelq");
        // The Result enum is returned as the child's exit code, so the parent compares it with
        // int(Result).
        return int(copy.Acquire());
    });
    EXPECT_EQ(second, int(SingleInstance::Result::HandedOver));
    EXPECT_TRUE(first.TakeActivationRequest());
    EXPECT_FALSE(first.TakeActivationRequest()) << "one request, one activation";

    // Another product name is another instance.
    const int other = InChild([&] {
        SingleInstance copy(dir, "Other");
        return int(copy.Acquire());
    });
    EXPECT_EQ(other, int(SingleInstance::Result::First));
}

TEST(SingleInstance, OnlyTheExactWordActivates) {
    TempFolder folder("single_instance_");
    SingleInstance first(folder.Path().string(), "Zelq");
    ASSERT_EQ(first.Acquire(), SingleInstance::Result::First);
    // Near misses: a different word, the word written twice, and an empty message; none of them
    // may raise a request.
    for (const char* word : {"hello", "activateactivate", ""}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, first.SocketPath().c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // MSG_NOSIGNAL makes a peer that has already closed return an error instead of raising
        // SIGPIPE, which would end the test process.
        send(fd, word, std::strlen(word), MSG_NOSIGNAL);
        close(fd);
        EXPECT_FALSE(first.TakeActivationRequest()) << word;
    }
}

// The lock goes with its process, even when it is killed; the socket it
// leaves is taken over by the next first copy.
TEST(SingleInstance, LockEndsWithTheProcessThatHeldIt) {
    TempFolder folder("single_instance_");
    const std::string dir = folder.Path().string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_TRUE(OtherThreads().empty()) << "a forked child would inherit their locks";
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        SingleInstance first(dir, "Zelq");
        // The holder reports its result as a single byte through the pipe: 'F' when it became the
        // first copy, 'x' otherwise.
        const char result = first.Acquire() == SingleInstance::Result::First ? 'F' : 'x';
        if (write(ready[1], &result, 1) != 1) _exit(1);
        // Keeps the holder alive, and so holding the lock, until the parent kills it.
        pause();
        _exit(0);
    }
    close(ready[1]);  // a holder that ends early closes the pipe
    char result = 0;
    // A bounded wait, so that a hung holder fails the test instead of stalling it.
    if (!ReadByteWithin(ready[0], result, std::chrono::seconds(60))) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        FAIL() << "the first copy did not tell within 60 s whether it holds the lock";
    }
    EXPECT_EQ(result, 'F');
    {
        // The inner scope destroys this copy before the holder is killed, so it cannot count as
        // the next first copy.
        SingleInstance second(dir, "Zelq");
        EXPECT_EQ(second.Acquire(), SingleInstance::Result::HandedOver) << second.Error();
    }
    // SIGKILL gives the holder no chance to clean up, so the lock and socket it leaves behind are
    // exactly what a crash would leave.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);

    SingleInstance next(dir, "Zelq");
    ASSERT_EQ(next.Acquire(), SingleInstance::Result::First) << next.Error();
    // Taking over the leftover socket counts as success, so no error text may remain.
    EXPECT_TRUE(next.Error().empty()) << next.Error();
    const int handed = InChild([&] {
        SingleInstance copy(dir, "Zelq");
        return int(copy.Acquire());
    });
    EXPECT_EQ(handed, int(SingleInstance::Result::HandedOver));
    EXPECT_TRUE(next.TakeActivationRequest());
}

TEST(SingleInstance, FolderThatCannotBeMadeFails) {
    TempFolder folder("single_instance_");
    const std::string file = (folder.Path() / "file").string();
    { FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
    SingleInstance instance(file + "/sub", "Zelq");
    EXPECT_EQ(instance.Acquire(), SingleInstance::Result::Failed);
    EXPECT_FALSE(instance.Error().empty());
}

}  // namespace
}  // namespace platform
