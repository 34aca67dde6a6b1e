// Program entry: the game's application on the SDL backend.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/app/AppFactory.h"
#include "engine/services/CrashHandler.h"
#include "game/app/CApplication.h"
#include "game/app/ProgramEntry.h"
#include "game/lua/GameLuaApi.h"
#include "platform/TerminationSignals.h"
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

}  // namespace

int main(int argc, char** argv) {
    // The crash handler is in place since before the static objects were
    // made (EarlyCrashHandler.cpp); installing it again changes nothing. From
    // the move into the program's folder on, faults leave "crash.txt" there.
    Brisk::CrashHandler::Install();
    // SIGTERM, SIGINT and SIGHUP end the game through its own shutdown, or at
    // once while a box holds it.
    platform::InstallTerminationHandlers();
    EnterProgramFolder();
    std::srand(unsigned(std::time(nullptr)));
    k7::RedirectOutputWhenAsked();

    // The composition root: the SDL backend under the engine's factory. From
    // here on the game's message boxes show in its window.
    std::string problem;
    auto backend = platform::OpenProgramBackend(problem);
    if (!backend) {
        // Nothing can be shown: say why on one line and end.
        std::fprintf(stderr, "zelq: %s\n", problem.c_str());
        return 1;
    }

    const int code = k7::RunGame([&backend, argc, argv] {
        auto factory = std::make_unique<Brisk::AppFactory>(std::move(backend));
        factory->SetCommandArguments(argc, argv);
        // The scripts see the game, the framework and the engine through the
        // game's Lua interface, which sits above the application.
        return std::make_unique<k7::CApplication>(std::move(factory), &k7::RegisterGameLuaApi);
    });
    // A game that a signal ended, saved by its shutdown, ends by that signal,
    // as a shell expects of a program it stopped.
    platform::EndByTerminationSignal();
    return code;
}
