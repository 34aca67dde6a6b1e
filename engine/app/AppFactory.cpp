/*
 * Builds the engine objects that the application owns on one platform backend, and wraps the
 * operating-system calls the application needs. The backend is either borrowed or owned through
 * mOwnBackend; in both cases mBackend points at the one in use. One audio system is made lazily by
 * Audio() and shared by the sound manager and the music interface. Every virtual here can be
 * overridden, so each object and system call can be replaced by a derived factory.
 */
#include "engine/app/AppFactory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/app/BriskAppBase.h"
#include "engine/app/WidgetManager.h"
#include "engine/audio/BassMusicInterface.h"
#include "engine/audio/DSoundManager.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ResourceManager.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "platform/UrlOpener.h"

namespace Brisk {

AppFactory::AppFactory(platform::Backend& backend) : mBackend(&backend) {}

// mOwnBackend is declared before mBackend, so it is initialised first and get() already returns
// the owned pointer.
AppFactory::AppFactory(std::unique_ptr<platform::Backend> backend)
    : mOwnBackend(std::move(backend)), mBackend(mOwnBackend.get()) {}

// The audio system stops its output before the backend that owns the output goes.
AppFactory::~AppFactory() { mAudio.reset(); }

bool AppFactory::PlatformAvailable() { return mBackend->Open(); }

std::unique_ptr<WidgetManager> AppFactory::MakeWidgetManager(BriskAppBase& app) {
    return std::make_unique<WidgetManager>(&app);
}

std::unique_ptr<ResourceManager> AppFactory::MakeResourceManager(BriskAppBase& app) {
    return std::make_unique<ResourceManager>(&app);
}

std::unique_ptr<DDInterface> AppFactory::MakeDisplay(BriskAppBase& app) {
    return std::make_unique<DDInterface>(&mBackend->GetDisplay(), &app, &mBackend->GetRenderDevice());
}

AudioSystem& AppFactory::Audio() {
    // Made and opened on the first call only; later calls return the same object.
    if (!mAudio) {
        mAudio = std::make_unique<AudioSystem>(mBackend->GetAudioOutput());
        mAudio->Open();
    }
    return *mAudio;
}

std::unique_ptr<SoundManager> AppFactory::MakeSoundManager(BriskAppBase& app) {
    // Reaping finished sounds runs on the application's clock.
    platform::Clock* clock = &app.Clock();
    return Audio().MakeSoundManager([clock] { return clock->Milliseconds(); });
}

std::unique_ptr<MusicInterface> AppFactory::MakeMusicInterface(BriskAppBase&) { return Audio().MakeMusicInterface(); }

std::unique_ptr<SettingsBackend> AppFactory::MakeSettingsBackend(const std::string& registryKey) {
    // Each call makes a fresh backend on the file named after the key.
    return std::make_unique<StoreSettingsBackend>(platform::SettingsStore::DefaultFile(registryKey));
}

void AppFactory::SetCommandArguments(int argc, const char* const* argv) {
    mArguments.clear();
    // argv[0], the program name, is skipped, and a null argv gives no arguments. A null entry
    // becomes an empty string so the count is kept: argc 3 gives two entries.
    for (int i = 1; i < argc && argv; ++i) mArguments.push_back(argv[i] ? argv[i] : "");
}

std::string AppFactory::InstanceFolder(const std::string& registryKey) {
    const std::filesystem::path settings(platform::SettingsStore::DefaultFile(registryKey));
    // The settings file's folder is passed to DefaultFolder as the alternative to the runtime
    // folder.
    return platform::SingleInstance::DefaultFolder(settings.parent_path().string());
}

std::string AppFactory::ProgramFolder() {
    std::error_code ec;
    // Resolved through the Linux /proc/self/exe link. Any error gives an empty string, which
    // ChangeDirectory then refuses.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    return exe.parent_path().string();
}

bool AppFactory::ChangeDirectory(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing.
    std::filesystem::current_path(folder, ec);
    return !ec;
}

bool AppFactory::OpenUrl(const std::string& url) { return platform::OpenUrl(url); }

void AppFactory::DebugOutput(const std::string& text) { std::fputs(text.c_str(), stderr); }

// std::exit runs static destructors but not those of objects on the stack.
void AppFactory::TerminateProcess(int code) { std::exit(code); }

}  // namespace Brisk
