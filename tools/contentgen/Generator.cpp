/*
 * Builds the whole content set in one fixed pass. An AssetSet is opened on the output folder, each
 * family of assets is added to it in turn, and the index is written last. When a contact sheet
 * path is given, a sheet made from the set's pictures is then encoded as PNG and written to that
 * path.
 */
#include "tools/contentgen/Generator.h"

#include "tools/contentgen/AssetSet.h"
#include "tools/contentgen/BackgroundAssets.h"
#include "tools/contentgen/BoardAssets.h"
#include "tools/contentgen/ContactSheet.h"
#include "tools/contentgen/FontAssets.h"
#include "tools/contentgen/MusicAssets.h"
#include "tools/contentgen/PngWriter.h"
#include "tools/contentgen/ProgressAssets.h"
#include "tools/contentgen/SceneAssets.h"
#include "tools/contentgen/ScreenAssets.h"
#include "tools/contentgen/ShapeAssets.h"
#include "tools/contentgen/SoundAssets.h"
#include "tools/contentgen/StripeAssets.h"
#include "tools/contentgen/UiAssets.h"

namespace contentgen {

void GenerateContent(const GeneratorOptions& options) {
    // The second argument is true only when a contact sheet path is set.
    AssetSet set(options.outputFolder, !options.contactSheet.empty());
    MakeFonts(set, options.fontFolder);
    MakeShapes(set);
    MakeStripes(set);
    MakeInterface(set);
    MakeScreenPieces(set);
    // The loading screen carries the game's name drawn as the menu's logo is,
    // whether or not the pictures are kept for the contact sheet.
    MakeBackgrounds(set, GameLogo(options.fontFolder));
    MakeBoardPieces(set);
    MakeProgressPieces(set);
    MakeScenePictures(set, options.fontFolder);
    MakeSounds(set);
    MakeMusic(set);
    set.WriteIndex();
    if (!options.contactSheet.empty()) {
        const Canvas sheet = MakeContactSheet(set);
        WriteFileAtomically(options.contactSheet, EncodePng(sheet.ToArgb(), sheet.Width(), sheet.Height()));
    }
}

}  // namespace contentgen
