#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/Font.h"
#include "platform/SystemFontFace.h"

namespace Brisk {

class BriskAppBase;
class Graphics;

// Where system text is written: 32-bit pixels (0xAARRGGBB words) and the
// destination position of their pixel (0, 0).
struct SystemTextTarget {
    platform::PixelTarget pixels;
    int originX = 0;
    int originY = 0;
};

// What a destination image offers to system-font text. Only the surface-backed
// image implements it: its surface (or, on the screen that the 3D device
// draws, the device) is what system text is written into, so text drawn into
// any other image draws nothing.
class TextSurface {
public:
    virtual ~TextSurface();
    // Hands out pixels that cover `area` (destination pixels the text may
    // touch, within the clip) for text in the colour `rgb` (0x00RRGGBB): the
    // surface's own, with a lock the image holds released, or pixels that
    // EndSystemText hands on. False: nothing is drawn (and EndSystemText is
    // not called).
    virtual bool BeginSystemText(const Rect& area, uint32_t rgb, SystemTextTarget& target) = 0;
    // Puts the text where it belongs and locks again what was locked before;
    // the surface (or the device's frame) now holds the only current picture.
    virtual void EndSystemText() = 0;
};

// A font of the system, used by the engine for its developer overlays and
// its own buttons and dialogs. The face asked for is mapped to an installed
// one; its size is the point size at 96 pixels per inch. Ascent and height
// come from the face; ascent padding and line spacing offset stay 0.
class SysFont : public Font {
public:
    static constexpr int kPixelsPerInch = 96;

    // `charSet` is kept for copies; every text is read as Windows-1252.
    SysFont(BriskAppBase* app, const std::string& faceName, int pointSize, int charSet = 0, bool bold = false,
            bool italic = false, bool underline = false);
    // A copy with a face of its own: it outlives the font it was copied from.
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    // The logical height a font of `pointSize` points is made with on a display
    // of `pixelsPerInch`: minus the character height in pixels, rounded.
    static int LogicalHeight(int pointSize, int pixelsPerInch);

    // Width of the widest line of the text.
    int StringWidth(const std::string& text) override;
    // Writes the text into the destination's surface, the baseline at y; for
    // any destination without a surface nothing is drawn. The colour's alpha
    // is not used.
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    // A system font has no colours of its own: nothing is drawn.
    void DrawStringPlain(Graphics* g, int x, int y, const std::string& text, const Rect& clip) override;
    Font* Duplicate() override;

    // The pixel work of DrawString: the text into a pixel buffer, the top of
    // its line cell at (x, y - ascent + 1) in buffer pixels, within the clip.
    void DrawStringToPixels(const platform::PixelTarget& target, const Rect& clip, int x, int y,
                            const std::string& text, const Color& color);

    BriskAppBase* GetApp() const { return mApp; }
    const std::string& GetFaceName() const { return mFaceName; }
    int GetPointSize() const { return mPointSize; }
    int GetLogicalHeight() const { return mLogicalHeight; }
    // False when no installed face could be opened: the font then measures 0
    // and draws nothing.
    bool IsValid() const { return mFace != nullptr; }
    // The installed face used, for diagnostics.
    std::string GetMatchedFamily() const { return mFace ? mFace->FamilyName() : std::string(); }

    // The destination pixels text drawn with the top of its line cell at
    // (x, top) can touch: the cell and a margin for glyphs that reach past
    // their advance or their line.
    Rect TextBounds(int x, int top, const std::string& text);

private:
    // Draws with the top of the line cell at (x, top).
    void DrawCell(const platform::PixelTarget& target, const Rect& clip, int x, int top, const std::string& text,
                  const Color& color);

    BriskAppBase* mApp;
    std::string mFaceName;
    int mPointSize;
    int mCharSet;
    bool mBold;
    bool mItalic;
    bool mUnderline;
    int mLogicalHeight;
    std::unique_ptr<platform::SystemFontFace> mFace;
};

}  // namespace Brisk
