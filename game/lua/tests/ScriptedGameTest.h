/*
 * A gtest fixture that writes a minimal set of data files into its own game folder, then builds a
 * test application over the fake backend and starts it before each test. SetUp runs Configure,
 * StartUp, the loading thread launched and joined, then one update step, and asserts each stage so
 * that a broken start stops the test there. Saves picks the save calls out of the steps the
 * application recorded, and TearDown destroys the application first.
 */
#pragma once
// A running game application for scripts to drive (fake backend, a small
// game folder of the test's own): after start-up and loading, the scripts'
// globals "application", "root_agent" and "machine" hold the application,
// the root agent and the general Lua machine, and the templates "menu" and
// "game" can be loaded from "properties\\templates\\states.xml".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/CStringTable.h"
#include "game/app/tests/GameTestSupport.h"
#include "platform/testing/FakeBackend.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace gametest {

// The menu runs on_menu_init when it is initialised, and the game calls on_layer on a mouse down
// on a widget with id "layer". A script that loads these templates has to define both functions.
inline const char kTemplates[] = R"(<templates>
  <menu id="menu" width="800" height="600" moveable="0">
    <handler action="init" function="on_menu_init"/>
  </menu>
  <game id="game" width="800" height="600" moveable="0">
    <stripe_area id="area" x="0" y="100" width="800" height="300"/>
    <pipeline id="pipeline" x="0" y="500" width="800" height="60"/>
    <cursor id="cursor"/>
    <handler action="layer_mouse_down" widget_id="layer" function="on_layer"/>
  </game>
</templates>)";

class ScriptedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("game.ini", "[debug]\nno_check=1\n");
        folder.Write("properties/resources.xml",
                     "<ResourceManifest><Resources id='Init'/><Resources id='PreGeneral'/>"
                     "<Resources id='General'/></ResourceManifest>");
        folder.Write("properties/strings.xml", R"(<data><string id="45" text="Mini"/></data>)");
        // The string table is a process-wide instance filled here directly, so its file must
        // already be written when this runs.
        wv::gui::CStringTable::Instance().Load("properties/strings.xml");
        folder.Write("properties/constants.xml", "<data/>");
        folder.Write("properties/shapes.xml", "<data/>");
        folder.Write("properties/bonuses.xml", "<data/>");
        folder.Write("properties/amulets.xml", "<data/>");
        folder.Write("properties/stripes.xml",
                     R"(<data><stripe_hyeroglyphics image="none" split="1" number="1" offset="0"/></data>)");
        folder.Write("properties/templates/states.xml", kTemplates);
        // kLuaChecks comes first so the game's own machine has the check helpers, and init keeps
        // the three objects in globals.
        folder.Write("scripts/init.lua", std::string(kLuaChecks) + R"(
            function init(app, root, lua) application, root_agent, machine = app, root, lua end
            function init_loading() end)");
        folder.Write("scripts/loading.lua", "");
        folder.Write("scripts/main.lua", "");
        app = std::make_unique<TestApplication>(std::make_unique<GameFactory>(backend, folder.Text()));
        app->Configure();
        app->mSingleInstance = false;
        app->StartUp();
        ASSERT_TRUE(app->mInitialized);
        app->LaunchLoadingThread();
        app->JoinLoadingThread();
        ASSERT_TRUE(app->UpdateStep());
    }
    void TearDown() override { app.reset(); }

    std::vector<std::string> Saves() const {
        std::vector<std::string> saves;
        for (const std::string& step : app->Steps())
            if (step.rfind("SaveState", 0) == 0) saves.push_back(step);
        return saves;
    }

    platform::MessageBoxRecorder boxes;
    GameFolder folder;
    platform::FakeBackend backend;
    // app is declared last, so it is destroyed before the backend and folder it was built from.
    std::unique_ptr<TestApplication> app;
};

}  // namespace gametest
