#pragma once
#include <string>

namespace contentgen {

struct GeneratorOptions {
    std::string outputFolder;
    // Where the DejaVu faces are installed.
    std::string fontFolder;
    // When set, a review sheet of every picture is written there.
    std::string contactSheet;
};

// Generates the whole content set into the output folder. Throws
// std::runtime_error (with the reason) when something cannot be made.
void GenerateContent(const GeneratorOptions& options);

}  // namespace contentgen
