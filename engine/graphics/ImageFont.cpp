/*
 * Draws text from bitmap font layers. A constructor loads the shared FontData, and PrepareLayers
 * picks the layers that fit the current point size and tags, redraws their glyphs when the size
 * differs, and sets the font's metrics. The point size, scale and tag setters only clear
 * mPrepared; the next width or drawing call rebuilds the layers through EnsurePrepared.
 * DrawTextRun holds one mutex while it queues every glyph of every active layer into a pool shared
 * by all fonts, bucketed by draw order, and then draws the buckets from lowest to highest. It
 * restores the Graphics state it changed before it returns.
 */
#include "engine/graphics/ImageFont.h"
#include "engine/base/TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace Brisk {

namespace {


// Sums of widths and offsets are formed in long long; this clamps them into int range rather than
// letting them wrap.
int ClampToInt(long long value) { return int(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// The size factor of a layer drawn at `layerPointSize` in a font of
// `pointSize` and `scale`.
double SizeFactor(double scale, int pointSize, int layerPointSize) {
    // Example: scale 1.5, font size 12 and a layer drawn at 24 give 1.5 × 12 / 24 = 0.75. A layer
    // size of 0 means the layer follows the scale only.
    return layerPointSize != 0 ? scale * pointSize / layerPointSize : scale;
}

// value x point size x scale / layer point size (or value x scale), truncated,
// with the products formed in that order.
int ScaleValue(int value, int pointSize, double scale, int layerPointSize) {
    // Example: value 10, size 12, scale 1.5 and layer size 24 give 10 × 12 = 120, then × 1.5 =
    // 180, then / 24 = 7.5, which is passed to TruncToInt.
    if (layerPointSize != 0) return TruncToInt(double(value) * pointSize * scale / layerPointSize);
    return TruncToInt(double(value) * scale);
}

// One glyph queued for drawing.
struct GlyphEntry {
    MemoryImage* image;
    int left;
    int top;
    Rect rect;
    int drawMode;
    Color color;
    // Index of the next entry in the same bucket, or -1 at the bucket's end.
    int next;
};

// The glyph pool and the order buckets are shared by every font, and so is
// the lock that guards them.
struct GlyphQueue {
    std::mutex lock;
    GlyphEntry entries[ImageFont::kGlyphPoolSize];
    int count = 0;
    // First and last entry index of each order bucket, or -1 when the bucket is empty. These are
    // only meaningful after Reset.
    int head[256];
    int tail[256];

    // Must run before any Append or walk of the buckets, because the arrays are not initialised
    // otherwise.
    void Reset() {
        count = 0;
        std::fill(std::begin(head), std::end(head), -1);
        std::fill(std::begin(tail), std::end(tail), -1);
    }
    // The caller must ensure count is below kGlyphPoolSize; DrawTextRun checks this before each
    // call. Adding at the tail keeps insertion order within a bucket.
    void Append(int bucket, const GlyphEntry& entry) {
        const int index = count++;
        entries[index] = entry;
        entries[index].next = -1;
        if (tail[bucket] < 0)
            head[bucket] = index;
        else
            entries[tail[bucket]].next = index;
        tail[bucket] = index;
    }
};

// The static local is built on the first call. C++ makes that first construction happen once, even
// across threads.
GlyphQueue& TheGlyphQueue() {
    static GlyphQueue queue;
    return queue;
}

int GlyphChannel(int color, int mult, int add) {
    // Example: channel 200, multiplier 128, add 10 gives 25600 / 255 = 100, then 110. An add of
    // -120 would give -20, which is clamped to 0.
    const long long value = (long long)color * mult / 255 + add;
    // Negative multipliers or additions never give a negative channel.
    return int(std::clamp<long long>(value, 0, 255));
}

}  // namespace

// --- ActiveFontLayer ---

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage), mOwnsImage(other.mOwnsImage) {
    // The rectangles are always copied. A copy that owns no picture keeps pointing at the same
    // image as the original.
    std::copy(std::begin(other.mScaledCharImageRects), std::end(other.mScaledCharImageRects),
              std::begin(mScaledCharImageRects));
    if (other.mOwnedImage) {
        // A scaled picture is copied whole as the memory image it is (fonts
        // know no application to make a display image), so the copy draws
        // exactly as the original.
        mOwnedImage = std::make_unique<MemoryImage>(*other.mOwnedImage);
        // mScaledImage is repointed at the copy's own picture, so the copy never draws from the
        // original's owned picture after that is destroyed.
        mScaledImage = mOwnedImage.get();
    }
}

ActiveFontLayer::~ActiveFontLayer() = default;

// --- ImageFont ---

ImageFont::ImageFont(FontImageLoader* app, const std::string& descriptorPath)
    : mFontData(std::make_shared<FontData>()) {
    // The font starts at the data's default size, and its layers are built right away rather than
    // on first use.
    mFontData->Load(app, descriptorPath);
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mPrepared = true;
}

ImageFont::ImageFont(MemoryImage* image, const std::string& metricsPath) : mFontData(std::make_shared<FontData>()) {
    mFontData->LoadWithImage(nullptr, image, metricsPath);
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mPrepared = true;
}

// mFontData is shared, not copied, so the mBaseFontLayer pointers in the copied layers still point
// into live data. An unprepared original copies no layers; EnsurePrepared builds them later.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      mFontData(other.mFontData),
      mPointSize(other.mPointSize),
      mTagVector(other.mTagVector),
      mPrepared(other.mPrepared),
      mScale(other.mScale) {
    if (mPrepared)
        for (const auto& layer : other.mActiveLayerList)
            mActiveLayerList.push_back(std::make_unique<ActiveFontLayer>(*layer));
}

ImageFont::~ImageFont() = default;

void ImageFont::PrepareLayers() {
    if (!IsLoaded()) return;
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;

    bool first = true;
    for (FontLayer& layer : mFontData->mFontLayerList) {
        // A maximum of -1 means the layer has no upper size limit.
        if (!(layer.mMinPointSize <= mPointSize && (mPointSize <= layer.mMaxPointSize || layer.mMaxPointSize == -1)))
            continue;
        // A layer is kept only when all of its required tags are on the font and none of the
        // font's tags is in its excluded list.
        bool chosen = true;
        for (const auto& tag : layer.mRequiredTags)
            if (std::find(mTagVector.begin(), mTagVector.end(), tag) == mTagVector.end()) chosen = false;
        for (const auto& tag : mTagVector)
            if (std::find(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), tag) != layer.mExcludedTags.end())
                chosen = false;
        if (!chosen) continue;

        const int P = layer.mPointSize;
        auto scaled = [&](int value) { return ScaleValue(value, mPointSize, mScale, P); };
        auto active = std::make_unique<ActiveFontLayer>();
        active->mBaseFontLayer = &layer;

        // A layer of point size 0, or one already at the font's size with scale 1, uses its own
        // picture unchanged.
        if (mScale != 1.0 || (P != 0 && P != mPointSize)) {
            // The glyphs redrawn at the needed size, side by side on one row.
            long long totalWidth = 0;
            // The total width is summed as long long so that a huge width fails the kMaxSide test
            // instead of overflowing.
            int tallest = 0;
            for (const FontCharData& glyph : layer.mCharData) {
                totalWidth += std::max(scaled(glyph.mImageRect.width), 0);
                tallest = std::max(tallest, scaled(glyph.mImageRect.height));
            }
            auto picture = std::make_unique<MemoryImage>();
            // If the layer has no picture, the sizes are empty or too wide, or Create fails, the
            // active layer is still added but gets no picture or rectangles from this branch.
            if (layer.mImage && totalWidth > 0 && tallest > 0 && totalWidth <= MemoryImage::kMaxSide &&
                picture->Create(int(totalWidth), tallest)) {
                Graphics g(picture.get());
                const Rect source(0, 0, layer.mImage->GetWidth(), layer.mImage->GetHeight());
                int x = 0;
                for (int i = 0; i < 256; ++i) {
                    const Rect& rect = layer.mCharData[i].mImageRect;
                    const int w = std::max(scaled(rect.width), 0);
                    const int h = std::max(scaled(rect.height), 0);
                    // Slots are placed side by side: scaled widths 10, 0 and 6 put glyphs at x =
                    // 0, 10 and 10, and a zero-width glyph takes no space.
                    active->mScaledCharImageRects[i] = Rect(x, 0, w, h);
                    // Rectangles are kept within the picture they are read from.
                    const Rect from = rect.Intersection(source);
                    // A glyph is copied only when its source rectangle lies wholly inside the
                    // layer picture and both sizes are positive. Otherwise its slot is left
                    // undrawn.
                    if (w > 0 && h > 0 && from == rect && rect.width > 0 && rect.height > 0)
                        g.DrawImage(layer.mImage, Rect(x, 0, w, h), rect);
                    x += w;
                }
                picture->Palettize();
                active->mOwnedImage = std::move(picture);
                active->mScaledImage = active->mOwnedImage.get();
                active->mOwnsImage = true;
            }
        } else {
            active->mScaledImage = layer.mImage;
            for (int i = 0; i < 256; ++i) active->mScaledCharImageRects[i] = layer.mCharData[i].mImageRect;
        }
        mActiveLayerList.push_back(std::move(active));

        // Ascent and height take the largest value over the chosen layers. Padding takes the
        // smallest and line offset the largest, both seeded by the first layer so the reset value
        // 0 does not win. Example: paddings 3 and 5 give 3, not 0.
        mAscent = std::max(mAscent, scaled(layer.mAscent));
        mHeight = std::max(mHeight, scaled(layer.mLayerHeight));
        const int padding = scaled(layer.mAscentPadding);
        const int lineOffset = scaled(layer.mLineSpacingOffset);
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? lineOffset : std::max(mLineSpacingOffset, lineOffset);
        first = false;
    }
}

// Every measuring and drawing call goes through here, so changes made by the setters take effect
// lazily.
void ImageFont::EnsurePrepared() {
    if (mPrepared) return;
    PrepareLayers();
    mPrepared = true;
}

int ImageFont::StringWidth(const std::string& text) {
    long long width = 0;
    // A previous character of 0 makes the first character carry no kerning.
    char prev = 0;
    for (char c : text) {
        width += CharWidthKern(c, prev);
        prev = c;
    }
    return ClampToInt(width);
}

int ImageFont::CharWidth(char c) { return CharWidthKern(c, 0); }

int ImageFont::CharWidthKern(char c, char prev) {
    EnsurePrepared();
    if (!IsLoaded()) return 0;
    // Glyphs are indexed through the font's character map. Glyph index 0 for the previous
    // character means no kerning or spacing is added.
    const unsigned char g = mFontData->mCharMap[static_cast<unsigned char>(c)];
    const unsigned char p = mFontData->mCharMap[static_cast<unsigned char>(prev)];
    int best = 0;
    for (const auto& active : mActiveLayerList) {
        const FontLayer& layer = *active->mBaseFontLayer;
        const double F = SizeFactor(mScale, mPointSize, layer.mPointSize);
        const int w = TruncToInt(layer.mCharData[g].mWidth * F);
        const int k =
            p != 0 ? TruncToInt((double(layer.mCharData[p].mKerningOffsets[g]) + layer.mSpacing) * F) : 0;
        // The widest of the active layers decides the advance, the same way DrawTextRun advances
        // the pen.
        best = std::max(best, ClampToInt((long long)w + k));
    }
    return best;
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&) {
    DrawTextRun(g, x, y, text, color, true);
}

void ImageFont::DrawStringPlain(Graphics* g, int x, int y, const std::string& text, const Rect&) {
    DrawTextRun(g, x, y, text, Color(255, 255, 255, 255), false);
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

void ImageFont::DrawTextRun(Graphics* g, int x, int y, const std::string& text, const Color& color, bool useColor) {
    GlyphQueue& queue = TheGlyphQueue();
    std::lock_guard<std::mutex> lock(queue.lock);
    queue.Reset();
    // The queue is reset under the lock even when nothing is drawn, so no stale entries stay in
    // the shared pool.
    if (!g || !IsLoaded()) return;
    EnsurePrepared();

    // Tint and colour are saved here and restored after the last glyph is drawn.
    const bool oldTint = g->GetTintImages();
    const Color oldColor = g->GetColor();
    if (useColor) g->SetTintImages(true);

    const unsigned char* map = mFontData->mCharMap;
    long long pen = x;
    bool full = false;
    for (size_t i = 0; i < text.size() && !full; ++i) {
        const unsigned char gi = map[static_cast<unsigned char>(text[i])];
        // The following glyph's index selects the kerning pair; at the end of the text it is 0, so
        // no kerning or spacing is added.
        const unsigned char ni = i + 1 < text.size() ? map[static_cast<unsigned char>(text[i + 1])] : 0;
        long long advance = 0;
        bool queued = false;
        for (const auto& active : mActiveLayerList) {
            // Once the pool is full, the rest of the text is dropped, but the glyphs already
            // queued are still drawn.
            if (queue.count >= kGlyphPoolSize) {
                full = true;
                break;
            }
            const FontLayer& layer = *active->mBaseFontLayer;
            const FontCharData& glyph = layer.mCharData[gi];
            const double F = SizeFactor(mScale, mPointSize, layer.mPointSize);
            long long left;
            long long top;
            long long step;
            // At factor 1 the offsets are added as exact integers, with no truncation step.
            if (F == 1.0) {
                left = pen + layer.mOffsetX + glyph.mOffsetX;
                top = (long long)y + glyph.mOffsetY + layer.mOffsetY - layer.mAscent;
                step = (long long)glyph.mWidth + (ni != 0 ? (long long)glyph.mKerningOffsets[ni] + layer.mSpacing : 0);
            } else {
                left = pen + TruncToInt((double(glyph.mOffsetX) + layer.mOffsetX) * F);
                top = y - (long long)TruncToInt((double(layer.mAscent) - glyph.mOffsetY - layer.mOffsetY) * F);
                step = (long long)TruncToInt(glyph.mWidth * F) +
                       (ni != 0 ? TruncToInt((double(glyph.mKerningOffsets[ni]) + layer.mSpacing) * F) : 0);
            }
            GlyphEntry entry;
            entry.image = active->mScaledImage;
            entry.left = ClampToInt(left);
            entry.top = ClampToInt(top);
            entry.rect = active->mScaledCharImageRects[gi];
            entry.drawMode = layer.mDrawMode;
            entry.color = Color(GlyphChannel(color.red, layer.mColorMult.red, layer.mColorAdd.red),
                                GlyphChannel(color.green, layer.mColorMult.green, layer.mColorAdd.green),
                                GlyphChannel(color.blue, layer.mColorMult.blue, layer.mColorAdd.blue),
                                GlyphChannel(color.alpha, layer.mColorMult.alpha, layer.mColorAdd.alpha));
            // Example: glyph order -3 and layer base order 1 give bucket 126. Lower buckets are
            // drawn first, so they lie underneath higher ones.
            const int bucket = int(std::clamp<long long>((long long)glyph.mOrder + layer.mBaseOrder + 128, 0, 255));
            queue.Append(bucket, entry);
            // The pen moves by the largest step among the layers that queued this glyph.
            advance = queued ? std::max(advance, step) : step;
            queued = true;
        }
        if (queued) pen += advance;
    }

    for (int bucket = 0; bucket < 256; ++bucket) {
        for (int index = queue.head[bucket]; index >= 0; index = queue.entries[index].next) {
            const GlyphEntry& entry = queue.entries[index];
            // Layers left without a picture are skipped here.
            if (!entry.image) continue;
            const int oldMode = g->GetDrawMode();
            if (useColor) {
                // A layer draw mode of -1 keeps the Graphics's current mode.
                if (entry.drawMode != -1) g->SetDrawMode(entry.drawMode);
                g->SetColor(entry.color);
            } else {
                // Plain drawing ignores each layer's mode and colour and uses mode 0 with opaque
                // white.
                g->SetDrawMode(0);
                g->SetColor(Color(255, 255, 255, 255));
            }
            g->DrawImage(entry.image, entry.left, entry.top, entry.rect);
            // The mode is restored after each glyph, so one layer's mode never carries over to the
            // next entry.
            g->SetDrawMode(oldMode);
        }
    }

    g->SetColor(oldColor);
    g->SetTintImages(oldTint);
}

// This only marks the layers stale; they are rebuilt on the next width or drawing call.
void ImageFont::SetPointSize(int pointSize) {
    mPointSize = pointSize;
    mPrepared = false;
}

int ImageFont::GetPointSize() { return mPointSize; }

void ImageFont::SetScale(double scale) {
    mScale = scale;
    mPrepared = false;
}

int ImageFont::GetDefaultPointSize() { return mFontData ? mFontData->mDefaultPointSize : 0; }

// Tags are stored in their DescUpper form, and HasTag compares in the same form. Adding a tag that
// is already present returns false and leaves the layers as they were.
bool ImageFont::AddTag(const std::string& tag) {
    if (HasTag(tag)) return false;
    mTagVector.push_back(DescUpper(tag));
    mPrepared = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
    auto it = std::find(mTagVector.begin(), mTagVector.end(), DescUpper(tag));
    if (it == mTagVector.end()) return false;
    mTagVector.erase(it);
    mPrepared = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) {
    return std::find(mTagVector.begin(), mTagVector.end(), DescUpper(tag)) != mTagVector.end();
}

std::string ImageFont::GetDefineText(const std::string& name) {
    return DescParser::ElementToText(mFontData->LookupDefine(name));
}

}  // namespace Brisk
