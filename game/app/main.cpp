// Program entry. Until the game's application class exists, the program runs
// the engine-only application, which shows a frame drawn by the engine.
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
#include "engine/showcase/EngineShowcaseApp.h"
#include "platform/DataPath.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/sdl/SdlBackend.h"

namespace {

// The program's folder is the game folder: content is read and logs are
// written relative to it, wherever the program was started from.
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
    if (!ini.Load("game.ini") || ini.GetInt("debug", "log", 0) == 0) return;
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

void ShowError(showcase::EngineShowcaseApp* app, const std::string& text) {
    if (app) {
        app->ShowMessageBox(text, "Message");
        return;
    }
    platform::BoxRequest box;
    box.text = text;
    box.caption = "Message";
    platform::ShowMessageBox(box);
}

}  // namespace

int main(int argc, char** argv) {
    // Faults anywhere from here on leave "crash.txt" in the program's folder.
    Brisk::CrashHandler::Install();
    EnterProgramFolder();
    std::srand(unsigned(std::time(nullptr)));
    RedirectOutputWhenAsked();
    ChooseVisibleVideoDrivers();

    int code = 0;
    std::unique_ptr<showcase::EngineShowcaseApp> app;
    try {
        // The composition root: the SDL backend under the engine's factory.
        auto factory = std::make_unique<Brisk::AppFactory>(std::make_unique<platform::SdlBackend>());
        factory->SetCommandArguments(argc, argv);
        app = std::make_unique<showcase::EngineShowcaseApp>(std::move(factory));
        app->Configure();
        const std::string problem = app->DisplayProblem();
        if (!problem.empty()) {
            // Nothing can be shown: say why on one line and end, instead of
            // running without a window.
            std::fprintf(stderr, "zelq: %s\n", problem.c_str());
            std::fflush(stdout);
            std::fflush(stderr);
            return 1;
        }
        app->SetExitAfterFrames(showcase::EngineShowcaseApp::ExitAfterFramesFromEnvironment());
        app->StartUp();
        app->RunMainLoop();
        app->Shutdown();
    } catch (const std::exception& error) {
        ShowError(app.get(), error.what());
        code = 1;
    } catch (const char* text) {
        ShowError(app.get(), text ? text : "");
        code = 1;
    }
    app.reset();
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}
