#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "engine/graphics/DescParser.h"

namespace Brisk {

class FontData;
class MemoryImage;

// What bitmap fonts need of the application: pictures loaded as display
// images, and the box that shows descriptor errors. The application provides
// it; tests hand in generated pictures and record the errors.
class FontImageLoader {
public:
    virtual ~FontImageLoader();
    // The picture at the path (alpha companion search on); null on failure.
    virtual std::unique_ptr<MemoryImage> LoadImage(const std::string& path) = 0;
    // Shows an error the way fatal errors are shown (a "FATAL ERROR" box);
    // the program goes on.
    virtual void ShowFatalError(const std::string& text) = 0;
};

// One glyph of a layer.
struct FontCharData {
    // Where the glyph lies in the layer's picture.
    Rect mImageRect;
    int mOffsetX = 0;
    int mOffsetY = 0;
    // Kerning towards each following glyph.
    signed char mKerningOffsets[256] = {};
    int mWidth = 0;
    int mOrder = 0;
};

// One layer of a bitmap font: a picture with glyph rectangles, widths,
// offsets, kerning, colours and a draw order, chosen by point size and tags.
class FontLayer {
public:
    explicit FontLayer(FontData* owner = nullptr);

    FontData* mFontData;
    // Upper-cased words the font must carry, and words it must not carry.
    std::vector<std::string> mRequiredTags;
    std::vector<std::string> mExcludedTags;
    FontCharData mCharData[256];
    // Per channel, applied to the text colour: colour x mult / 255 + add.
    Color mColorMult = Color(255, 255, 255, 255);
    Color mColorAdd = Color(0, 0, 0, 0);
    // The layer's picture; owned by the font data.
    MemoryImage* mImage = nullptr;
    // Draw mode of the layer's glyphs; -1 keeps the context's.
    int mDrawMode = -1;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;
    // Used when min <= point size and (point size <= max or max is -1).
    int mMinPointSize = -1;
    int mMaxPointSize = -1;
    // The point size the picture is drawn at; 0: the layer does not follow the
    // font's point size.
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    // Largest glyph height + glyph offset y, set with the glyph rectangles.
    int mLayerHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

// A parsed font descriptor, shared by a font and all its copies. It reads the
// descriptor's commands into layers, or is built from one picture and a
// metrics file.
class FontData : public DescParser {
public:
    FontData();
    ~FontData() override;

    // Reads the descriptor; refuses when already loaded. Pictures and errors
    // go through `app` (may be null: errors are then only kept).
    bool Load(FontImageLoader* app, const std::string& path);
    // One layer from `image` (not owned) and the metrics file: the blank's
    // width, an ascent (read, not used), then pairs of a character and its
    // width, the glyphs lying side by side in the picture. The picture's
    // height is the layer's height and its ascent: the font has no descent.
    bool LoadWithImage(FontImageLoader* app, MemoryImage* image, const std::string& metricsPath);

    bool Error(const std::string& text) override;
    bool ExecuteCommand(ListDataElement& params) override;

    // The layer named so (compared upper-cased), or null.
    FontLayer* FindLayer(const std::string& name);
    // Every error shown so far, newest last.
    const std::vector<std::string>& GetErrors() const { return mErrors; }

    bool mInitialized = false;
    FontImageLoader* mApp = nullptr;
    int mDefaultPointSize = 0;
    unsigned char mCharMap[256];
    // In creation order; list nodes keep their addresses.
    std::list<FontLayer> mFontLayerList;
    std::map<std::string, FontLayer*> mFontLayerMap;
    // Pictures by resolved path, shared by the layers that name them.
    std::map<std::string, std::unique_ptr<MemoryImage>> mImageMap;
    std::string mSourceFile;
    std::string mFontErrorHeader;

private:
    // A layer parameter: a single token naming a layer.
    FontLayer* DataToLayer(const DataElement* element);
    bool ExecuteLayerCommand(const std::string& command, ListDataElement& params);
    bool SetImage(FontLayer* layer, const DataElement* fileParam);
    bool SetImageMap(FontLayer* layer, const DataElement* charsParam, const DataElement* rectsParam);
    bool SetCharOffsets(FontLayer* layer, const DataElement* charsParam, const DataElement* offsetsParam);
    bool SetKerningPairs(FontLayer* layer, const DataElement* pairsParam, const DataElement* valuesParam);
    bool SetCharValues(FontLayer* layer, const DataElement* charsParam, const DataElement* valuesParam,
                       int FontCharData::*field);
    bool CreateHorzSpanRectList(ListDataElement& params);

    std::vector<std::string> mErrors;
};

}  // namespace Brisk
