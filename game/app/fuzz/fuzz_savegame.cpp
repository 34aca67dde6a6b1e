// libFuzzer target: the saved-game reader on arbitrary bytes, as the game
// reads "saves\<number>" (without an application: no pictures, no machines).
// A saved game it accepts is written again, and that must read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/app/AppArchive.h"
#include "platform/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The board reports missing pictures in boxes: none is shown here.
    static const bool quiet = [] {
        platform::SetMessageBoxSink([](const platform::BoxRequest&) { return platform::BoxAnswer::Ok; });
        return true;
    }();
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    k7::SavedGame game;
    try {
        std::istringstream in(bytes);
        Brisk::ArchiveReader ar(in);
        try {
            k7::ReadSavedGame(ar, game);
        } catch (...) {
            ar.DeleteUnownedObjects();
            throw;
        }
    } catch (const std::exception&) {
        return 0;
    }
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        k7::WriteSavedGame(ar, game);
    }
    k7::SavedGame again;
    std::istringstream in(out.str());
    Brisk::ArchiveReader ar(in);
    k7::ReadSavedGame(ar, again);  // throws (and so aborts the run) when it cannot
    if (game.root) game.root->ClearWidgets();
    if (again.root) again.root->ClearWidgets();
    return 0;
}
