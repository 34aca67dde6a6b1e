// zelq_xmlsig GAME_FOLDER
// Writes GAME_FOLDER/xml.sig, the checksums of the data files in
// GAME_FOLDER/properties that the game checks when it starts.
#include <cstdio>
#include <string>

#include "game/app/DataFileCheck.h"
#include "platform/AtomicFileWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s GAME_FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string text, error;
    if (!k7::MakeSignatureText(folder, text, error) ||
        !platform::WriteFileAtomically(folder + "xml.sig", text, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
