#pragma once
#include <memory>
#include <string>

#include "engine/app/AppPorts.h"
#include "engine/app/SettingsBackend.h"
#include "platform/Clock.h"

namespace Brisk {

// Makes the objects that the application owns and reaches the operating
// system for it. The defaults give stand-ins that do nothing visible (no
// window, no sound); the parts of the engine that build the real objects
// replace the makers, and tests hand in fakes.
class AppFactory {
public:
    virtual ~AppFactory() = default;

    virtual platform::Clock& Clock();
    // Whether the display and sound back-ends can start at all.
    virtual bool PlatformAvailable();

    virtual std::unique_ptr<WidgetManagerPort> MakeWidgetManager(BriskAppBase& app);
    virtual std::unique_ptr<ResourcePort> MakeResourceManager(BriskAppBase& app);
    virtual std::unique_ptr<WindowPort> MakeWindows(BriskAppBase& app);
    virtual std::unique_ptr<DisplayPort> MakeDisplay(BriskAppBase& app);
    virtual std::unique_ptr<SoundPort> MakeSoundManager(BriskAppBase& app);
    virtual std::unique_ptr<MusicPort> MakeMusicInterface(BriskAppBase& app);
    virtual std::unique_ptr<DemoPort> MakeDemo(BriskAppBase& app);
    virtual std::unique_ptr<CommandLinePort> MakeCommandLine(BriskAppBase& app);
    virtual std::unique_ptr<DialogPort> MakeDialog(BriskAppBase& app, int id, bool modal, const std::string& header,
                                                   const std::string& lines, const std::string& footer,
                                                   int buttonMode);
    // The settings of one registry key (the settings file named after it).
    virtual std::unique_ptr<SettingsBackend> MakeSettingsBackend(const std::string& registryKey);

    // The folder of the program file.
    virtual std::string ProgramFolder();
    virtual bool ChangeDirectory(const std::string& folder);
    // Hands a URL to the desktop's opener; false when it could not be started.
    virtual bool OpenUrl(const std::string& url);
    // Informational text for developers (statistics, loading time).
    virtual void DebugOutput(const std::string& text);
    // Ends the process with this code; only returns when a test stands in for it.
    virtual void TerminateProcess(int code);
};

}  // namespace Brisk
