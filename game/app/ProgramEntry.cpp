#include "game/app/ProgramEntry.h"

#include <cstdio>
#include <exception>
#include <string>

#include "game/app/CApplication.h"
#include "platform/DataPath.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

namespace k7 {

namespace {

void ShowError(CApplication* app, const std::string& text) {
    if (app) {
        app->ShowMessageBox(text, "Message");
        return;
    }
    platform::ShowMessageBox({text, "Message", platform::BoxButtons::Ok, platform::BoxIcon::None});
}

}  // namespace

void RedirectOutputWhenAsked() {
    platform::IniFile ini;
    if (!ini.Load(CApplication::kGameIni) || ini.GetInt("debug", "log", 0) == 0) return;
    const std::string out = platform::FilePath("stdout.txt");
    const std::string err = platform::FilePath("stderr.txt");
    if (!std::freopen(out.c_str(), "w", stdout)) std::fputs("zelq: cannot write stdout.txt\n", stderr);
    if (!std::freopen(err.c_str(), "w", stderr)) std::fputs("zelq: cannot write stderr.txt\n", stdout);
}

int RunGame(const std::function<std::unique_ptr<CApplication>()>& makeApplication) {
    std::unique_ptr<CApplication> app;
    try {
        app = makeApplication();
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
    // Flushed, not closed: the process-wide services are destroyed after
    // this returns and may still write a line (a crash report goes to
    // standard error too); the C library closes both streams after them.
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
}

}  // namespace k7
