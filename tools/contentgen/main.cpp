// zelq_contentgen <output-folder> [--fonts <folder>] [--contact-sheet <file.png>]
//
// Generates the game's pictures, fonts, sounds and music into the output
// folder. The same inputs always give the same bytes.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/contentgen/Generator.h"

#ifndef CONTENTGEN_FONT_DIR
#define CONTENTGEN_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

int main(int argc, char** argv) {
    contentgen::GeneratorOptions options;
    options.fontFolder = CONTENTGEN_FONT_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--fonts" || arg == "--contact-sheet") && i + 1 < argc) {
            (arg == "--fonts" ? options.fontFolder : options.contactSheet) = argv[++i];
        } else if (options.outputFolder.empty() && !arg.empty() && arg[0] != '-') {
            options.outputFolder = arg;
        } else {
            options.outputFolder.clear();
            break;
        }
    }
    if (options.outputFolder.empty()) {
        std::fprintf(stderr, "usage: %s <output-folder> [--fonts <folder>] [--contact-sheet <file.png>]\n", argv[0]);
        return 2;
    }
    try {
        contentgen::GenerateContent(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelq_contentgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
