// Program entry: the game's application on the SDL backend.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/app/AppFactory.h"
#include "engine/services/CrashHandler.h"
#include "game/app/CApplication.h"
#include "platform/DataPath.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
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

// With [debug] "log" set in "game.ini", standard output and standard error go
// to "stdout.txt" and "stderr.txt" (truncated at each start).
void RedirectOutputWhenAsked() {
    platform::IniFile ini;
    if (!ini.Load(k7::CApplication::kGameIni) || ini.GetInt("debug", "log", 0) == 0) return;
    const std::string out = platform::FilePath("stdout.txt");
    const std::string err = platform::FilePath("stderr.txt");
    if (!std::freopen(out.c_str(), "w", stdout)) std::fputs("zelq: cannot write stdout.txt\n", stderr);
    if (!std::freopen(err.c_str(), "w", stderr)) std::fputs("zelq: cannot write stderr.txt\n", stdout);
}

// Without a desktop session the video system would fall back to drawing
// off screen, where nobody sees the window or can close it. Unless a driver
// is asked for (tests ask for the dummy one), only drivers that show a
// picture are tried, so that the program ends with the reason instead.
void ChooseVisibleVideoDrivers() { setenv("SDL_VIDEODRIVER", "x11,wayland,KMSDRM", 0); }

void ShowError(k7::CApplication* app, const std::string& text) {
    if (app) {
        app->ShowMessageBox(text, "Message");
        return;
    }
    platform::ShowMessageBox({text, "Message", platform::BoxButtons::Ok, platform::BoxIcon::None});
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
    Brisk::CrashHandler::Install();
    EnterProgramFolder();
    std::srand(unsigned(std::time(nullptr)));
    RedirectOutputWhenAsked();
    ChooseVisibleVideoDrivers();

    // The composition root: the SDL backend under the engine's factory.
    auto backend = std::make_unique<platform::SdlBackend>();
    if (!backend->Open()) {
        // Nothing can be shown: say why on one line and end.
        std::fprintf(stderr, "zelq: %s\n", backend->Problem().c_str());
        return 1;
    }

    std::unique_ptr<k7::CApplication> app;
    try {
        app = std::make_unique<k7::CApplication>(std::make_unique<Brisk::AppFactory>(std::move(backend)));
        app->Configure();
        app->StartUp();
        app->RunMainLoop();
        app->ShutdownGame();
    } catch (const char* text) {
        ShowError(app.get(), text ? text : "");
    } catch (const std::exception& error) {
        ShowError(app.get(), error.what());
    }
    app.reset();
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
}
