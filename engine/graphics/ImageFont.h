#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/TRect.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontData.h"

namespace Brisk {

class Graphics;
class MemoryImage;

// A layer of a font made ready for the font's point size and scale: either the
// layer's own picture and rectangles, or a picture of its glyphs redrawn at
// the needed size, owned.
class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    // Copies a scaled picture whole.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    FontLayer* mBaseFontLayer = nullptr;
    // The picture glyphs are cut from (null: the layer has none).
    MemoryImage* mScaledImage = nullptr;
    bool mOwnsImage = false;
    Rect mScaledCharImageRects[256];

private:
    std::unique_ptr<MemoryImage> mOwnedImage;
    friend class ImageFont;
};

// The bitmap font in which the game's text is drawn: glyph rectangles cut from
// the pictures of the descriptor's layers. Layers are chosen by point size and
// tags; glyphs of all layers are drawn in 256 order buckets, so that every
// shadow comes before every face.
class ImageFont : public Font {
public:
    // From a font descriptor file.
    ImageFont(FontImageLoader* app, const std::string& descriptorPath);
    // From one picture (not owned; it must outlive the font and its copies) and
    // a metrics file.
    ImageFont(MemoryImage* image, const std::string& metricsPath);
    // Shares the data; copies point size, scale, tags and the prepared layers.
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    // --- Font ---
    int StringWidth(const std::string& text) override;
    int CharWidth(char c) override;
    int CharWidthKern(char c, char prev) override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    void DrawStringPlain(Graphics* g, int x, int y, const std::string& text, const Rect& clip) override;
    Font* Duplicate() override;

    // --- own ---
    // Chooses the layers for the point size and tags and builds scaled
    // pictures where needed; sets the metrics.
    virtual void PrepareLayers();
    // Draws the text; with `useColor` in the colour, else in the layers' own
    // colours (white).
    virtual void DrawTextRun(Graphics* g, int x, int y, const std::string& text, const Color& color,
                             bool useColor);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    // False when the font carries the tag already.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // A define of the descriptor as text; empty when there is none.
    virtual std::string GetDefineText(const std::string& name);
    virtual void EnsurePrepared();

    // Whether the descriptor or metrics file was read without error.
    bool IsLoaded() const { return mFontData && mFontData->mInitialized; }
    FontData* GetFontData() const { return mFontData.get(); }
    double GetScale() const { return mScale; }
    const std::vector<std::unique_ptr<ActiveFontLayer>>& GetActiveLayers() const { return mActiveLayerList; }

    // Glyph entries one draw can hold, over all characters and layers.
    static constexpr int kGlyphPoolSize = 4096;

private:
    std::shared_ptr<FontData> mFontData;
    int mPointSize = 0;
    std::vector<std::string> mTagVector;
    bool mPrepared = false;
    std::vector<std::unique_ptr<ActiveFontLayer>> mActiveLayerList;
    double mScale = 1.0;
};

}  // namespace Brisk
