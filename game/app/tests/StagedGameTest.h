#pragma once
// Tests of the program as it ships: the game's application on SDL's dummy
// drivers, through the real factory, in a copy of the staged game folder
// (content, generated pictures and sounds, "xml.sig").
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "framework/data/CStringTable.h"
#include "game/app/tests/GameTestSupport.h"
#include "platform/sdl/SdlBackend.h"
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

    platform::MessageBoxRecorder boxes;
    GameFolder folder;
    platform::SdlBackend backend;
    std::unique_ptr<TestApplication> app;
};

}  // namespace gametest
