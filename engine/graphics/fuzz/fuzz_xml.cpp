// libFuzzer target: the engine XML reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/graphics/XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    FILE* file = fmemopen(&text[0], text.size(), "r");
    if (!file) return 0;
    Brisk::XMLParser parser;
    if (!parser.OpenStream(file, "fuzz.xml")) return 0;
    Brisk::XMLElement element;
    // Every element consumes input; a self-closing tag gives two elements
    // for its characters. More elements than that means the reader stalls.
    size_t count = 0;
    while (parser.ReadNextElement(element))
        if (++count > 2 * size + 2) __builtin_trap();
    return 0;
}
