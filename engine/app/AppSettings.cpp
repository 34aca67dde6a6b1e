// The player's settings (the registry values of the application's key) and
// the engine strings.
#include <algorithm>
#include <cmath>

#include "engine/app/BriskAppBase.h"

namespace Brisk {

namespace {

// Volumes are stored in hundredths, rounded to the nearest, so that a value
// survives any number of save and load rounds unchanged.
uint32_t VolumeToSetting(double volume) {
    if (!(volume > 0.0)) return 0;  // also NaN
    // Volumes above 1.0 are capped at 100. For example, 0.456 becomes lround(45.6) = 46, which
    // reads back as 0.46.
    return uint32_t(std::lround(std::min(volume, 1.0) * 100.0));
}

// Stored values above 100 read as full volume, so an edited file cannot raise a volume past 1.0.
double SettingToVolume(uint32_t value) { return double(std::min<uint32_t>(value, 100)) * 0.01; }

}  // namespace

SettingsBackend* BriskAppBase::Settings() {
    // With no registry key there are no settings, and every read and write below fails without
    // touching a file.
    if (mRegistryKey.empty()) return nullptr;
    std::string key = mRegistryKey;
    // A trailing backslash or slash is dropped, so "Game\" and "Game" share one backend.
    if (!key.empty() && (key.back() == '\\' || key.back() == '/')) key.pop_back();
    // A changed key first closes any batch open on the old backend, then the new backend replaces
    // it.
    if (!mSettings || mSettingsKey != key) {
        CloseSettingsBatch();
        mSettings = mFactory->MakeSettingsBackend(key);
        mSettingsKey = key;
    }
    // A batch that was asked for before the backend existed, or that a key change cut short, is
    // opened here on first use.
    if (mSettingsBatchDepth > 0 && !mSettingsBatchOpen) {
        mSettings->BeginBatch();
        mSettingsBatchOpen = true;
    }
    return mSettings.get();
}

BriskAppBase::SettingsBatch::~SettingsBatch() {
    // Only the outermost SettingsBatch ends the backend's batch; inner ones just lower the depth.
    if (--mApp.mSettingsBatchDepth == 0) mApp.CloseSettingsBatch();
}

void BriskAppBase::CloseSettingsBatch() {
    // Does nothing when no batch is open.
    if (!mSettingsBatchOpen) return;
    mSettingsBatchOpen = false;
    mSettings->EndBatch();
}

void BriskAppBase::SplitSettingName(const std::string& name, std::string& key, std::string& value) const {
    key = mSettingsKey;
    // Only the last backslash splits the name. For example, "Test3D\RuntimeError" gives key
    // "<settings key>\Test3D" and value "RuntimeError", while a name without a backslash stays
    // under the settings key. It reads mSettingsKey, so every caller runs Settings() first.
    const size_t split = name.rfind('\\');
    if (split == std::string::npos) {
        value = name;
    } else {
        key += "\\" + name.substr(0, split);
        value = name.substr(split + 1);
    }
}

bool BriskAppBase::WriteSettingValue(const std::string& name, const SettingsBackend::Value& value) {
    if (mRegistryKey.empty()) return false;
    // During playback the file is never touched. The demo returns the outcome recorded for this
    // write, and after a close during playback every write reports success.
    if (mDemo->IsPlaying()) {
        if (mDemo->ClosedDuringPlayback()) return true;
        return mDemo->PlaySettingWrite();
    }
    SettingsBackend* settings = Settings();
    if (!settings) return false;
    std::string key, valueName;
    SplitSettingName(name, key, valueName);
    const bool ok = settings->Write(key, valueName, value);
    // Only success or failure is recorded; PlaySettingWrite hands it back on replay.
    if (mDemo->IsRecording()) mDemo->RecordSettingWrite(ok);
    return ok;
}

bool BriskAppBase::ReadSettingValue(const std::string& name, SettingsBackend::Value& out) {
    if (mRegistryKey.empty()) return false;
    if (mDemo->IsPlaying()) {
        // After a close during playback, reads report nothing found and use up no recorded values.
        if (mDemo->ClosedDuringPlayback()) return false;
        return mDemo->PlaySettingRead(out);
    }
    SettingsBackend* settings = Settings();
    if (!settings) return false;
    std::string key, valueName;
    SplitSettingName(name, key, valueName);
    const bool found = settings->Read(key, valueName, out);
    // The value is recorded together with the found flag, so playback reproduces both.
    if (mDemo->IsRecording()) mDemo->RecordSettingRead(found, out);
    return found;
}

bool BriskAppBase::WriteSettingDword(const std::string& name, uint32_t value) {
    SettingsBackend::Value v;
    v.type = platform::SettingsStore::Type::Dword;
    v.dword = value;
    return WriteSettingValue(name, v);
}

bool BriskAppBase::ReadSettingDword(const std::string& name, uint32_t& out) {
    SettingsBackend::Value v;
    // A value of another type counts as absent and leaves out unchanged.
    if (!ReadSettingValue(name, v) || v.type != platform::SettingsStore::Type::Dword) return false;
    out = v.dword;
    return true;
}

bool BriskAppBase::WriteSettingString(const std::string& name, const std::string& text) {
    SettingsBackend::Value v;
    v.type = platform::SettingsStore::Type::String;
    v.text = text;
    return WriteSettingValue(name, v);
}

void BriskAppBase::EraseSettingValue(const std::string& name) {
    // A replayed run leaves the player's real settings alone.
    if (mRegistryKey.empty() || mDemo->IsPlaying()) return;
    SettingsBackend* settings = Settings();
    if (!settings) return;
    std::string key, valueName;
    SplitSettingName(name, key, valueName);
    settings->Erase(key, valueName);
}

void BriskAppBase::LoadSettings() {
    // Set before the key check, so later keep and save calls still run without a key; their writes
    // then fail.
    mSettingsLoaded = true;
    // An engine string can replace the key; an empty result turns settings off.
    mRegistryKey = GetEngineString("RegistryKey", mRegistryKey);
    if (mRegistryKey.empty()) return;

    uint32_t value = 0;
    // What the file holds of the player's settings, so that keeping them
    // writes only what changed.
    auto read = [&](const char* name) {
        if (!ReadSettingDword(name, value)) return false;
        mStoredSettings[name] = value;
        return true;
    };
    if (read("MusicVolume")) mMusicVolume = SettingToVolume(value);
    if (read("SfxVolume")) mSfxVolume = SettingToVolume(value);
    // Muted and the window position are read but not entered in mStoredSettings, since
    // WriteKeptSettings never writes them. A saved mute becomes a single manual mute.
    if (ReadSettingDword("Muted", value)) mMuteCount = value != 0 ? 1 : 0;
    // ScreenMode 0 means windowed; any other value means full screen.
    if (read("ScreenMode")) mIsWindowed = value == 0;
    // Positions are stored as the bits of a signed int, so negative coordinates survive the round
    // trip.
    if (ReadSettingDword("PreferredX", value)) mPreferredX = int32_t(value);
    if (ReadSettingDword("PreferredY", value)) mPreferredY = int32_t(value);
    if (read("CustomCursors")) {
        mCustomCursorsEnabled = value != 0;
        RefreshCursor();
    }
    if (ReadSettingDword("WaitForVSync", value)) mWaitForVSync = value != 0;
    // The value is thrown away; the read still passes through the demo like any other.
    ReadSettingDword("InProgress", value);
    // Marks the run as started, and SaveSettings writes 0 at shutdown, so a 1 left in the file
    // shows that a run never reached SaveSettings. A screensaver run leaves the mark alone.
    if (!mScreensaverMode) WriteSettingDword("InProgress", 1);
}

void BriskAppBase::KeepSettings() {
    if (!mSettingsLoaded) return;
    // A change after a quiet while is written at once; the ones that follow
    // it closely (a drag) wait for the update that ends the gap.
    const bool quiet = !mSettingsChanged || mUpdateCount - mSettingsChangedAt >= kKeepSettingsGap;
    mSettingsChanged = true;
    mSettingsChangedAt = mUpdateCount;
    mSettingsToKeep = true;
    // With a gap of G updates: a change at update 100 after a quiet spell is written at once.
    // Changes at 101 to 100+G-1 are only marked pending, and either KeepSettings or
    // KeepPendingSettings writes them once the update count reaches 100+G.
    if (quiet || mUpdateCount - mSettingsKeptAt >= kKeepSettingsGap) WriteKeptSettings();
}

void BriskAppBase::KeepPendingSettings() {
    // Writes changes that KeepSettings held back, once the gap since the last write has passed.
    if (mSettingsToKeep && mUpdateCount - mSettingsKeptAt >= kKeepSettingsGap) WriteKeptSettings();
}

void BriskAppBase::WriteKeptSettings() {
    mSettingsToKeep = false;
    mSettingsKeptAt = mUpdateCount;
    const std::pair<const char*, uint32_t> values[] = {
        {"MusicVolume", VolumeToSetting(mMusicVolume)},
        {"SfxVolume", VolumeToSetting(mSfxVolume)},
        {"ScreenMode", mIsWindowed ? 0u : 1u},
        {"CustomCursors", mCustomCursorsEnabled ? 1u : 0u},
    };
    for (const auto& [name, value] : values) {
        // Only values that differ from what the file is known to hold are written. A failed write
        // leaves the old entry, so the value is tried again next time.
        const auto stored = mStoredSettings.find(name);
        if (stored != mStoredSettings.end() && stored->second == value) continue;
        if (WriteSettingDword(name, value)) mStoredSettings[name] = value;
    }
}

void BriskAppBase::SaveSettings() {
    // All nine writes share one batch, which closes when batch leaves scope.
    SettingsBatch batch(*this);
    WriteSettingDword("MusicVolume", VolumeToSetting(mMusicVolume));
    WriteSettingDword("SfxVolume", VolumeToSetting(mSfxVolume));
    // Only the player's own mutes are saved, because automatic ones (lost focus, minimizing) are
    // subtracted. For example, one manual and one automatic mute give 2 - 1 = 1, which is saved as
    // 1.
    WriteSettingDword("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    WriteSettingDword("ScreenMode", mIsWindowed ? 0 : 1);
    // Written unconditionally, unlike in WriteKeptSettings, and mStoredSettings is not updated.
    WriteSettingDword("PreferredX", uint32_t(mPreferredX));
    WriteSettingDword("PreferredY", uint32_t(mPreferredY));
    WriteSettingDword("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    WriteSettingDword("InProgress", 0);
    WriteSettingDword("WaitForVSync", mWaitForVSync ? 1 : 0);
}

}  // namespace Brisk
