#include "engine/app/SettingsBackend.h"

namespace Brisk {

// Every access reads the file again, so that values written meanwhile by
// another user of the same file (the demo jump dialog keeps its own value
// there) are neither missed nor overwritten.

StoreSettingsBackend::StoreSettingsBackend(const std::string& file) : store_(file) {}

bool StoreSettingsBackend::Read(const std::string& key, const std::string& name, Value& out) {
    store_.Load();
    return store_.ReadValue(key, name, out);
}

bool StoreSettingsBackend::Write(const std::string& key, const std::string& name, const Value& value) {
    store_.Load();
    store_.WriteValue(key, name, value);
    return store_.Save();
}

bool StoreSettingsBackend::Erase(const std::string& key, const std::string& name) {
    store_.Load();
    if (!store_.DeleteValue(key, name)) return false;
    return store_.Save();
}

}  // namespace Brisk
