#pragma once
// The game's factory for a benchmark: the program's folder is one the
// benchmark stages, and the game's debug output is dropped so that it does
// not mix with the figures.
#include <string>
#include <utility>

#include "engine/app/AppFactory.h"

namespace bench {

class FolderFactory : public Brisk::AppFactory {
public:
    FolderFactory(platform::Backend& backend, std::string folder) : AppFactory(backend), mFolder(std::move(folder)) {}
    std::string ProgramFolder() override { return mFolder; }
    void DebugOutput(const std::string&) override {}

private:
    std::string mFolder;
};

}  // namespace bench
