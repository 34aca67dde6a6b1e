#pragma once
// The one place that builds what the application object owns: the engine
// widget manager, the resource manager, the display, the sound manager and
// the music interface, each on the platform backend it is given (the
// program's entry hands in the SDL backend, tests the fake one). It also
// reaches the operating system for the application: command-line arguments,
// settings file, the single-instance lock's folder, program folder, working
// directory, URL opener, debug output and the end of the process. Tests
// derive from it to watch or replace those.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/SettingsBackend.h"
#include "engine/audio/AudioSystem.h"
#include "platform/Backend.h"
#include "platform/Clock.h"

namespace Brisk {

class BriskAppBase;
class DDInterface;
class MusicInterface;
class ResourceManager;
class SoundManager;
class WidgetManager;

class AppFactory {
public:
    // The backend is not owned: it outlives the factory.
    explicit AppFactory(platform::Backend& backend);
    explicit AppFactory(std::unique_ptr<platform::Backend> backend);
    virtual ~AppFactory();
    AppFactory(const AppFactory&) = delete;
    AppFactory& operator=(const AppFactory&) = delete;

    platform::Backend& Backend() { return *mBackend; }
    platform::Clock& Clock() { return mBackend->GetClock(); }
    // Whether the window system can start at all (it is started now).
    virtual bool PlatformAvailable();

    // The engine's own objects, each on the backend. `app` is the
    // application that owns them (their host, where they need one).
    virtual std::unique_ptr<WidgetManager> MakeWidgetManager(BriskAppBase& app);
    virtual std::unique_ptr<ResourceManager> MakeResourceManager(BriskAppBase& app);
    virtual std::unique_ptr<DDInterface> MakeDisplay(BriskAppBase& app);
    // Both are made on the one audio system, opened on first use; without an
    // output device they are the silent ones.
    virtual std::unique_ptr<SoundManager> MakeSoundManager(BriskAppBase& app);
    virtual std::unique_ptr<MusicInterface> MakeMusicInterface(BriskAppBase& app);
    // The audio system, made and opened on first use; it lives as long as the factory.
    AudioSystem& Audio();

    // The settings of one registry key (the settings file named after it).
    virtual std::unique_ptr<SettingsBackend> MakeSettingsBackend(const std::string& registryKey);

    // The program's arguments after its name, as the entry handed them in.
    void SetCommandArguments(int argc, const char* const* argv);
    virtual std::vector<std::string> CommandArguments() { return mArguments; }
    // Where the single-instance lock of the settings of `registryKey` lives:
    // the user's runtime folder, else the settings file's folder.
    virtual std::string InstanceFolder(const std::string& registryKey);

    // The folder of the program file.
    virtual std::string ProgramFolder();
    virtual bool ChangeDirectory(const std::string& folder);
    // Hands a URL to the desktop's opener; false when it could not be started.
    virtual bool OpenUrl(const std::string& url);
    // Informational text for developers (statistics, loading time).
    virtual void DebugOutput(const std::string& text);
    // Ends the process with this code; only returns when a test stands in for it.
    virtual void TerminateProcess(int code);

private:
    std::unique_ptr<platform::Backend> mOwnBackend;
    platform::Backend* mBackend;
    std::unique_ptr<AudioSystem> mAudio;
    std::vector<std::string> mArguments;
};

}  // namespace Brisk
