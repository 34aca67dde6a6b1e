// libFuzzer target: the saved-game reader on arbitrary bytes, as the game
// reads the archive of "saves\<number>". It is fed the archive itself, past
// the file's own header and checksum, which would stop almost every changed
// input before the reader. The shipped content's data and stand-in pictures
// and fonts are set up first (FuzzGameData.h), so that objects rebuild what
// they show after reading as in the game. A saved game it accepts is written
// again, and that must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "game/app/AppArchive.h"
#include "game/fuzz/FuzzGameData.h"

// Reads a saved game's archive as the game does; throws what the reader
// throws, leaving nothing behind.
void ReadSavedGameBytes(const std::string& bytes, k7::SavedGame& game) {
    std::istringstream in(bytes);
    Brisk::ArchiveReader ar(in);
    try {
        k7::ReadSavedGame(ar, game);
    } catch (...) {
        ar.DeleteUnownedObjects();
        throw;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzzgame::SetUpGameData()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    k7::SavedGame game;
    try {
        ReadSavedGameBytes(std::string(reinterpret_cast<const char*>(data), size), game);
    } catch (const std::exception&) {
        return 0;
    }
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        k7::WriteSavedGame(ar, game);
    }
    k7::SavedGame again;
    try {
        ReadSavedGameBytes(out.str(), again);
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (game.root) game.root->ClearWidgets();
    if (again.root) again.root->ClearWidgets();
    return 0;
}
