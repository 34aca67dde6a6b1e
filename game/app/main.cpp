// Program entry: the game's application on the SDL backend.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/app/AppFactory.h"
#include "engine/services/CrashHandler.h"
#include "game/app/CApplication.h"
#include "game/app/ProgramEntry.h"
#include "game/lua/GameLuaApi.h"
#include "platform/sdl/SdlBackend.h"

namespace {

// The program's folder is the game folder: every data path (game.ini,
// xml.sig, properties, saves) is read and written relative to it, wherever
// the program was started from.
void EnterProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    std::filesystem::current_path(exe.parent_path(), ec);
}

// Without a desktop session the video system would fall back to drawing
// off screen, where nobody sees the window or can close it. Unless a driver
// is asked for (tests ask for the dummy one), only drivers that show a
// picture are tried, so that the program ends with the reason instead.
void ChooseVisibleVideoDrivers() { setenv("SDL_VIDEODRIVER", "x11,wayland,KMSDRM", 0); }

}  // namespace

int main(int argc, char** argv) {
    // Faults anywhere from here on leave "crash.txt" in the program's folder.
    Brisk::CrashHandler::Install();
    EnterProgramFolder();
    std::srand(unsigned(std::time(nullptr)));
    k7::RedirectOutputWhenAsked();
    ChooseVisibleVideoDrivers();

    // The composition root: the SDL backend under the engine's factory.
    auto backend = std::make_unique<platform::SdlBackend>();
    if (!backend->Open()) {
        // Nothing can be shown: say why on one line and end.
        std::fprintf(stderr, "zelq: %s\n", backend->Problem().c_str());
        return 1;
    }

    return k7::RunGame([&backend, argc, argv] {
        auto factory = std::make_unique<Brisk::AppFactory>(std::move(backend));
        factory->SetCommandArguments(argc, argv);
        // The scripts see the game, the framework and the engine through the
        // game's Lua interface, which sits above the application.
        return std::make_unique<k7::CApplication>(std::move(factory), &k7::RegisterGameLuaApi);
    });
}
