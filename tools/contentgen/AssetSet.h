#pragma once
#include <string>
#include <vector>

#include "tools/contentgen/Canvas.h"
#include "tools/contentgen/FontBaker.h"
#include "tools/contentgen/Synth.h"

namespace contentgen {

// The generated files of one run: written under the output folder as they
// are made, listed in the index ("assets.txt") with their sizes and notes,
// and kept (pictures) for the contact sheet.
class AssetSet {
public:
    // With `keepPictures` every picture stays in memory for the contact sheet.
    explicit AssetSet(std::string folder, bool keepPictures = false);

    // "images/shape_star.png" and the like; notes go into the index.
    void AddPicture(const std::string& path, const Canvas& picture, const std::string& note = "");
    // "fonts/<name>.png" and "fonts/<name>.txt".
    void AddFont(const std::string& name, const BakedFont& font, const std::string& note = "");
    void AddSound(const std::string& path, const Signal& samples, int rate, const std::string& note = "");
    void AddMusic(const std::string& path, const std::string& bytes, double seconds, const std::string& note = "");
    // Writes the index; the last file written, so that its presence means
    // the set is complete.
    void WriteIndex();

    struct Picture {
        std::string path;
        Canvas canvas;
    };
    const std::vector<Picture>& Pictures() const { return mPictures; }
    const std::vector<std::pair<std::string, BakedFont>>& Fonts() const { return mFonts; }
    const std::string& Folder() const { return mFolder; }

private:
    void WriteFile(const std::string& path, const std::string& bytes);
    void Index(const std::string& path, const std::string& kind, const std::string& size, const std::string& note);

    std::string mFolder;
    bool mKeepPictures;
    std::vector<std::string> mIndex;
    std::vector<Picture> mPictures;
    std::vector<std::pair<std::string, BakedFont>> mFonts;
};

// Writes bytes to a file, through a temporary file renamed over it, making
// its folder first. Throws std::runtime_error on failure.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace contentgen
