#pragma once
// Tests of the program as it ships: the game's application on SDL's dummy
// drivers, through the real factory, in a copy of the staged game folder
// (content, generated pictures and sounds, "xml.sig").
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/CStringTable.h"
#include "game/app/tests/GameTestSupport.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace gametest {

class StagedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder.CopyStagedGame();
        wv::gui::CStringTable::Instance().Load("properties/strings.xml");
    }
    void TearDown() override { app.reset(); }

    // The application, configured, without the single-instance lock.
    void Configure() {
        app = std::make_unique<TestApplication>(std::make_unique<GameFactory>(backend, folder.Text()));
        app->Configure();
        app->mSingleInstance = false;
    }

    // Makes the started game fit to be forked into children that play on. A
    // child has only the forking thread: a lock another thread held at the
    // fork stays locked there for ever (the sound output's thread holds the
    // mixer's lock while it mixes, and the child's next sound waits on it).
    // So the sound output, whose thread is the only one a started game runs
    // here, is closed and its thread joined; the game plays on into a mixer
    // that nothing pulls. Fails, naming them, when other threads still run.
    ::testing::AssertionResult StopThreadsForFork() {
        backend.GetAudioOutput().Close();
        const std::vector<std::string> others = platform::OtherThreads();
        if (others.empty()) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "threads still running, whose locks a forked child would inherit:";
        for (const std::string& other : others) failure << " " << other;
        return failure;
    }

    platform::MessageBoxRecorder boxes;
    GameFolder folder;
    platform::SdlBackend backend;
    std::unique_ptr<TestApplication> app;
};

}  // namespace gametest
