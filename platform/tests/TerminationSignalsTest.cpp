// SIGTERM, SIGINT and SIGHUP: the first asks the program to end and the
// process goes on to do so; inside a modal wait, a second signal, or a
// program that does not end within its grace time ends at once, by the
// signal. Each case runs in a forked child, since the handlers are the
// process's.
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/testing/ChildProcess.h"

namespace {

using platform::ChildEnd;
using platform::RunInChild;

constexpr std::chrono::seconds kLimit(20);

TEST(TerminationSignals, TheFirstSignalAsksTheProgramToEnd) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const ChildEnd end = RunInChild(
            [signal] {
                if (!platform::InstallTerminationHandlers() || platform::TerminationRequested()) return 2;
                kill(getpid(), signal);
                if (platform::TerminationSignal() != signal) return 3;
                // A box asked for now is not shown: nobody would answer it.
                platform::ModalWait wait;
                return wait.MayBlock() ? 4 : 0;
            },
            kLimit);
        EXPECT_TRUE(end.exited && end.code == 0) << end.text;
    }
}

// Once the program's shutdown is done, a process a signal asked to end ends
// by that signal, as its parent expects (a shell reports 128 + its number);
// without a signal the program goes on to its own end.
TEST(TerminationSignals, AfterTheShutdownTheProcessEndsByTheSignal) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, 0}) {
        SCOPED_TRACE(signal);
        const ChildEnd end = RunInChild(
            [signal] {
                platform::InstallTerminationHandlers();
                if (signal != 0) kill(getpid(), signal);
                platform::EndByTerminationSignal();
                return 7;
            },
            kLimit);
        if (signal == 0)
            EXPECT_TRUE(end.exited && end.code == 7) << end.text;
        else
            EXPECT_EQ(end.signal, signal) << end.text;
    }
}

TEST(TerminationSignals, ASignalEndsTheProcessAtOnceWhileABoxHoldsIt) {
    const ChildEnd end = RunInChild(
        [] {
            platform::InstallTerminationHandlers();
            platform::ModalWait wait;
            if (!wait.MayBlock()) return 2;
            kill(getpid(), SIGTERM);
            return 3;  // not reached
        },
        kLimit);
    EXPECT_EQ(end.signal, SIGTERM) << end.text;
}

TEST(TerminationSignals, ASecondSignalEndsTheProcessAtOnce) {
    const ChildEnd end = RunInChild(
        [] {
            platform::InstallTerminationHandlers();
            kill(getpid(), SIGINT);
            kill(getpid(), SIGHUP);
            return 3;
        },
        kLimit);
    EXPECT_EQ(end.signal, SIGHUP) << end.text;
}

// The window system's box runs in a process of its own, forked while the
// box holds the main thread. It ends with the game: left behind, it would
// stay on the screen, holding the game's files and its single-instance lock.
TEST(TerminationSignals, AProcessTheBoxRunsInEndsWithTheGame) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const ChildEnd end = RunInChild(
        [&] {
            platform::InstallTerminationHandlers();
            platform::ModalWait wait;
            const pid_t box = fork();
            if (box == 0)
                for (;;) pause();
            if (write(ends[1], &box, sizeof box) != ssize_t(sizeof box)) return 2;
            kill(getpid(), SIGTERM);
            return 3;
        },
        kLimit);
    close(ends[1]);
    EXPECT_EQ(end.signal, SIGTERM) << end.text;
    pid_t box = 0;
    ASSERT_EQ(read(ends[0], &box, sizeof box), ssize_t(sizeof box));
    close(ends[0]);
    // Gone, or only waiting to be reaped, within the limit.
    auto ended = [box] {
        std::ifstream stat("/proc/" + std::to_string(box) + "/stat");
        std::string text;
        std::getline(stat, text);
        const size_t name = text.rfind(')');
        return !stat.good() || (name != std::string::npos && text.compare(name, 3, ") Z") == 0);
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ended() && std::chrono::steady_clock::now() < giveUp) usleep(10000);
    EXPECT_TRUE(ended()) << "the box's process was left running";
    if (!ended()) kill(box, SIGKILL);
}

// A program whose main thread never comes back to its loop (a script that
// loops) still ends once its grace time is over.
TEST(TerminationSignals, AProgramThatDoesNotEndIsEndedAfterItsGraceTime) {
    const ChildEnd end = RunInChild(
        [] {
            platform::InstallTerminationHandlers(1);
            kill(getpid(), SIGTERM);
            for (;;) pause();
            return 3;
        },
        kLimit);
    EXPECT_EQ(end.signal, SIGALRM) << end.text;
}

}  // namespace
