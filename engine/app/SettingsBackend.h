#pragma once
#include <memory>
#include <string>

#include "platform/SettingsStore.h"

namespace Brisk {

// Where the application's registry settings are kept: typed values under key
// paths ("Veltrane Studio\Zelq", "Veltrane Studio\Zelq\Test3D").
class SettingsBackend {
public:
    using Value = platform::SettingsStore::Value;
    virtual ~SettingsBackend() = default;
    virtual bool Read(const std::string& key, const std::string& name, Value& out) = 0;
    // False when the value could not be stored durably.
    virtual bool Write(const std::string& key, const std::string& name, const Value& value) = 0;
    virtual bool Erase(const std::string& key, const std::string& name) = 0;
    // Batches hold saves back: between BeginBatch and the EndBatch that
    // matches it, writes and erasures change what the backend holds and are
    // saved together by that EndBatch, which answers whether they were. A
    // write in a batch answers true once it is taken. Batches nest.
    virtual void BeginBatch() {}
    virtual bool EndBatch() { return true; }
};

// The settings file of the platform layer. Every write that changes a value
// is saved at once (one that leaves it as it is writes nothing), so a failed
// save is reported by the write that caused it, and once on standard error:
// a second failure is told again only after a save went through. In a batch
// the file is read once, and what changed is saved once, at its end.
// Making the backend removes what earlier saves stopped by a crash left.
class StoreSettingsBackend : public SettingsBackend {
public:
    explicit StoreSettingsBackend(const std::string& file);
    bool Read(const std::string& key, const std::string& name, Value& out) override;
    bool Write(const std::string& key, const std::string& name, const Value& value) override;
    bool Erase(const std::string& key, const std::string& name) override;
    void BeginBatch() override;
    bool EndBatch() override;

    platform::SettingsStore& Store() { return mStore; }

private:
    // Brings the values up to the file, unless a batch read it already.
    void Refresh();
    // Saves now, or at the end of the batch.
    bool Changed();
    bool Saved(bool ok);

    platform::SettingsStore mStore;
    bool mFailureReported = false;
    int mBatchDepth = 0;
    bool mBatchRead = false;      // the open batch has read the file
    bool mBatchChanged = false;   // and changed a value since
};

}  // namespace Brisk
