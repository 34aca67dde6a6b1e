#include "engine/app/SettingsBackend.h"

#include <cstdio>

namespace Brisk {

// Every access outside a batch reads the file again, so that values written
// meanwhile by another user of the same file (the demo jump dialog keeps its
// own value there) are neither missed nor overwritten. A batch reads it once:
// its own changes are not saved yet, and reading would drop them.

StoreSettingsBackend::StoreSettingsBackend(const std::string& file) : mStore(file) {
    mStore.RemoveStaleTemporaryFiles();
}

bool StoreSettingsBackend::Saved(bool ok) {
    if (ok) {
        mFailureReported = false;
    } else if (!mFailureReported) {
        mFailureReported = true;
        std::fprintf(stderr, "Warning: the settings could not be saved (%s); the game goes on, but changed "
                             "settings will not be kept.\n",
                     mStore.SaveError().c_str());
    }
    return ok;
}

void StoreSettingsBackend::Refresh() {
    if (mBatchDepth > 0 && mBatchRead) return;
    mStore.Load();
    mBatchRead = mBatchDepth > 0;
}

bool StoreSettingsBackend::Changed() {
    if (mBatchDepth == 0) return Saved(mStore.Save());
    mBatchChanged = true;
    return true;
}

void StoreSettingsBackend::BeginBatch() { ++mBatchDepth; }

bool StoreSettingsBackend::EndBatch() {
    if (mBatchDepth == 0 || --mBatchDepth > 0) return true;
    const bool changed = mBatchChanged;
    mBatchRead = false;
    mBatchChanged = false;
    return !changed || Saved(mStore.Save());
}

bool StoreSettingsBackend::Read(const std::string& key, const std::string& name, Value& out) {
    Refresh();
    return mStore.ReadValue(key, name, out);
}

// A value the file holds already is not written again: the start-up and
// the end of a run write every setting, most of them unchanged, and each
// save replaces the whole file on disk.
bool StoreSettingsBackend::Write(const std::string& key, const std::string& name, const Value& value) {
    Refresh();
    Value stored;
    if (mStore.ReadValue(key, name, stored) && stored == value) return true;
    mStore.WriteValue(key, name, value);
    return Changed();
}

bool StoreSettingsBackend::Erase(const std::string& key, const std::string& name) {
    Refresh();
    if (!mStore.DeleteValue(key, name)) return false;
    return Changed();
}

}  // namespace Brisk
