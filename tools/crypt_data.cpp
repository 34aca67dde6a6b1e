// zelq_crypt: turns a plain data file into a crypted one (its attribute
// values scrambled, a "crypted" element added), or back with --decode.
//
//   zelq_crypt [--decode] INPUT OUTPUT
#include "framework/data/DataScrambler.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

int main(int argc, char** argv) {
    bool decode = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--decode") == 0) {
        decode = true;
        first = 2;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: %s [--decode] INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    try {
        wv::CryptDataFile(argv[first], argv[first + 1], decode);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
