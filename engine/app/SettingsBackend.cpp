#include "engine/app/SettingsBackend.h"

namespace Brisk {

// Every access reads the file again, so that values written meanwhile by
// another user of the same file (the demo jump dialog keeps its own value
// there) are neither missed nor overwritten.

StoreSettingsBackend::StoreSettingsBackend(const std::string& file) : mStore(file) {}

bool StoreSettingsBackend::Read(const std::string& key, const std::string& name, Value& out) {
    mStore.Load();
    return mStore.ReadValue(key, name, out);
}

bool StoreSettingsBackend::Write(const std::string& key, const std::string& name, const Value& value) {
    mStore.Load();
    mStore.WriteValue(key, name, value);
    return mStore.Save();
}

bool StoreSettingsBackend::Erase(const std::string& key, const std::string& name) {
    mStore.Load();
    if (!mStore.DeleteValue(key, name)) return false;
    return mStore.Save();
}

}  // namespace Brisk
