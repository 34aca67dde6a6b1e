#pragma once
// The game as a benchmark runs it: on a folder the benchmark stages, with the
// game's debug output dropped so that it does not mix with the figures.
#include <memory>
#include <string>
#include <utility>

#include "engine/app/AppFactory.h"
#include "game/app/CApplication.h"
#include "game/lua/GameLuaApi.h"

namespace bench {

class FolderFactory : public Brisk::AppFactory {
public:
    FolderFactory(platform::Backend& backend, std::string folder) : AppFactory(backend), mFolder(std::move(folder)) {}
    std::string ProgramFolder() override { return mFolder; }
    void DebugOutput(const std::string&) override {}

private:
    std::string mFolder;
};

// The game on `folder`, started as the program starts it (in a window, with
// no other copy of it to mind) and its loading done; the menu comes with the
// next updates. `App` is the game's application or a class measuring it.
template <class App = k7::CApplication>
std::unique_ptr<App> StartGame(platform::Backend& backend, const std::string& folder) {
    auto app = std::make_unique<App>(std::make_unique<FolderFactory>(backend, folder), &k7::RegisterGameLuaApi);
    app->Configure();
    app->mSingleInstance = false;
    app->mIsWindowed = true;
    app->StartUp();
    app->LaunchLoadingThread();
    app->JoinLoadingThread();
    return app;
}

}  // namespace bench
