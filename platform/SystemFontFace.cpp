/*
 * Draws Windows-1252 byte strings into 32-bit pixel buffers with an installed system font. Open
 * asks fontconfig for the best file for a face name, size and style, and opens it at the requested
 * pixel height with a FreeType library of its own. It adds oblique or emboldening when the file
 * lacks the requested style, and works out the ascent and line height. Glyph indices, advances and
 * rendered coverage bitmaps are looked up per byte on first use and cached in the Impl without a
 * lock, so TextWidth and DrawText fill these caches as they go.
 */
#include "platform/SystemFontFace.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace platform {

namespace {

// Largest em size a face is opened at; keeps glyph bitmaps of a wild point
// size within reason.
constexpr int kMaxPixelHeight = 1024;

// Fontconfig's configuration is process-wide; matches are made one at a time.
std::mutex& FontConfigLock() {
    // A function-local static, so the mutex exists before its first user needs it.
    static std::mutex lock;
    return lock;
}

// The generic family standing behind a requested face name.
const char* GenericFamilyFor(const std::string& faceName) {
    // Matching ignores case and looks for substrings. Mono words are tried first, then "sans",
    // then serif words. So "Courier New" gives monospace, "MS Sans Serif" gives sans-serif even
    // though it contains "serif", "Times New Roman" gives serif, and a name with none of these
    // words gives sans-serif.
    const std::string name = AsciiLower(faceName);
    static const char* const kMono[] = {"courier", "mono", "console", "consolas", "fixedsys", "terminal", "typewriter"};
    static const char* const kSerif[] = {"times", "georgia", "garamond", "serif", "roman", "book antiqua", "palatino"};
    for (const char* word : kMono)
        if (name.find(word) != std::string::npos) return "monospace";
    // "SansSerif" and "MS Sans Serif" name sans-serif faces.
    if (name.find("sans") != std::string::npos) return "sans-serif";
    for (const char* word : kSerif)
        if (name.find(word) != std::string::npos) return "serif";
    return "sans-serif";
}

struct MatchedFace {
    std::string file;
    int index = 0;
    std::string family;
};

bool MatchFace(const std::string& faceName, int pixelHeight, bool bold, bool italic, MatchedFace& out,
               std::string* error) {
    // The lock covers both the one-time start of fontconfig and the match itself.
    std::lock_guard<std::mutex> lock(FontConfigLock());
    static bool initialized = false;
    if (!initialized) {
        if (!FcInit()) {
            if (error) *error = "The font configuration could not be loaded.";
            return false;
        }
        // The configuration and its caches are released at exit.
        std::atexit(FcFini);
        initialized = true;
    }
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) {
        if (error) *error = "Out of memory.";
        return false;
    }
    // The name is handed over as a value, never parsed as a pattern text.
    if (!faceName.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    // The requested family comes first and the generic family after it, so a name that is not
    // installed still falls back to a face of the right kind.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(GenericFamilyFor(faceName)));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(pixelHeight));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration substitution and then default substitution must both run on the pattern before
    // FcFontMatch.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        if (error) *error = "No installed font matches \"" + faceName + "\".";
        return false;
    }
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    // The strings belong to the match, so they are copied into `out` before the match is destroyed
    // below. A missing index leaves 0, the first face in the file.
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        out.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            out.family = reinterpret_cast<const char*>(family);
    } else if (error) {
        *error = "No installed font matches \"" + faceName + "\".";
    }
    FcPatternDestroy(match);
    return ok;
}

// Mixes `rgb` over `dst` channel by channel in proportion to coverage, with each division rounding
// toward zero, and raises the top byte as coverage alpha. White at coverage 128 over 0x00000000
// gives 0x80808080; coverage 255 gives exactly `rgb` with a top byte of 0xFF.
inline uint32_t Blend(uint32_t dst, uint32_t rgb, unsigned coverage) {
    if (coverage == 0) return dst;
    if (coverage > 255) coverage = 255;
    const unsigned da = dst >> 24;
    unsigned channels[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const int d = int((dst >> shift) & 0xFF);
        const int s = int((rgb >> shift) & 0xFF);
        channels[i] = unsigned(d + (s - d) * int(coverage) / 255);
    }
    const unsigned a = da + (255 - da) * coverage / 255;
    return (a << 24) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
}

}  // namespace

// Rounds half away from zero. Ten points at 96 pixels per inch is 960; adding 36 gives 996, and
// dividing by 72 gives 13. Minus ten points gives -13.
int PointsToPixels(int pointSize, int pixelsPerInch) {
    const long long product = (long long)pointSize * pixelsPerInch;
    const long long half = 36;
    return int(product >= 0 ? (product + half) / 72 : (product - half) / 72);
}

// A rendered glyph: coverage 0..255, `width` x `rows`, placed at
// (pen + left, baseline - top).
struct SystemFontFace::Glyph {
    // Set on the first render attempt, even a failed one, so a missing glyph is not tried again.
    bool ready = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<unsigned char> coverage;
};

struct SystemFontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string requestedName;
    int pixelHeight = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool synthBold = false;
    bool synthItalic = false;
    // -1 marks a byte that has not been looked up yet.
    int glyphIndex[256];
    int advance[256];
    // Rendered glyphs by byte.
    Glyph glyphs[256];

    Impl() {
        std::fill(std::begin(glyphIndex), std::end(glyphIndex), -1);
        std::fill(std::begin(advance), std::end(advance), -1);
    }
    // The face is released before the library that made it.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Loads a glyph into the face's slot with the synthesised styles applied.
    bool Load(int index) {
        if (FT_Load_Glyph(face, FT_UInt(index), FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return false;
        // Only outline glyphs get the synthesised styles; bitmap strikes are drawn as they are.
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (synthItalic) FT_GlyphSlot_Oblique(face->glyph);
            if (synthBold) FT_GlyphSlot_Embolden(face->glyph);
        }
        return true;
    }
};

SystemFontFace::SystemFontFace(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

SystemFontFace::~SystemFontFace() = default;

std::unique_ptr<SystemFontFace> SystemFontFace::Open(const std::string& faceName, int pixelHeight, bool bold,
                                                     bool italic, bool underline, std::string* error) {
    // A height of 0 becomes 1 and 5000 becomes 1024, and fontconfig is asked for the clamped value
    // too.
    pixelHeight = std::clamp(pixelHeight, 1, kMaxPixelHeight);
    MatchedFace matched;
    if (!MatchFace(faceName, pixelHeight, bold, italic, matched, error)) return nullptr;

    auto impl = std::make_unique<Impl>();
    impl->requestedName = faceName;
    impl->pixelHeight = pixelHeight;
    impl->bold = bold;
    impl->italic = italic;
    impl->underline = underline;
    // Each face starts its own FreeType library, so faces share no renderer state. On a failure
    // below, impl is released by its unique_ptr, and the handles are nulled so the destructor
    // frees only what was made.
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        if (error) *error = "The font renderer could not be started.";
        return nullptr;
    }
    if (FT_New_Face(impl->library, matched.file.c_str(), matched.index, &impl->face) != 0) {
        impl->face = nullptr;
        if (error) *error = "The font file \"" + matched.file + "\" could not be opened.";
        return nullptr;
    }
    FT_Face face = impl->face;
    // Setting the size fails on faces that have only fixed bitmap sizes; for those, the first
    // strike is selected, whatever its size.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight)) != 0 && face->num_fixed_sizes > 0) {
        // A face with bitmap strikes only: take the first strike.
        FT_Select_Size(face, 0);
    }
    // A style is synthesised only when it is requested and the face file is not already bold or
    // italic.
    impl->synthBold = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    impl->synthItalic = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);

    std::unique_ptr<SystemFontFace> result(new SystemFontFace(std::move(impl)));
    result->mFamily = matched.family;
    result->mFilePath = matched.file;

    // Ascent and height as the system's text metrics give them: the face's
    // Windows ascent and descent scaled to the em size and rounded; other
    // faces use their scaled ascender and descender.
    const TT_OS2* os2 = FT_IS_SCALABLE(face) ? static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
    int ascent = 0;
    int descent = 0;
    // For example, 2048 units per em, a win ascent of 1854 and a win descent of 434 at 16 pixels
    // per em give 14.48 and 3.39, so the ascent is 14 and the height 17.
    if (os2 && os2->version != 0xFFFF && face->units_per_EM > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
        const double scale = double(face->size->metrics.y_ppem) / face->units_per_EM;
        ascent = int(std::lround(os2->usWinAscent * scale));
        descent = int(std::lround(os2->usWinDescent * scale));
    } else {
        // Ascender and descender are 26.6 fixed-point values rounded up to whole pixels, so 832
        // gives 13. The descender is negative, hence the sign flip.
        ascent = int((face->size->metrics.ascender + 63) >> 6);
        descent = int((-face->size->metrics.descender + 63) >> 6);
    }
    result->mAscent = std::max(ascent, 0);
    result->mHeight = std::max(ascent + descent, 0);
    return result;
}

std::unique_ptr<SystemFontFace> SystemFontFace::Clone() const {
    // Re-runs the whole match from the stored request, so the copy gets its own library and
    // caches; no error text is passed back.
    return Open(mImpl->requestedName, mImpl->pixelHeight, mImpl->bold, mImpl->italic, mImpl->underline);
}

int SystemFontFace::GlyphIndex(unsigned char byte) {
    int& index = mImpl->glyphIndex[byte];
    if (index < 0) {
        const uint32_t code = Windows1252ToUnicode(byte);
        // Bytes with no Unicode mapping get glyph 0. FreeType also gives 0 for characters the face
        // lacks, and 0 is cached like any other index.
        index = code ? int(FT_Get_Char_Index(mImpl->face, code)) : 0;
    }
    return index;
}

int SystemFontFace::CharAdvance(unsigned char byte) {
    int& advance = mImpl->advance[byte];
    if (advance < 0) {
        const int index = GlyphIndex(byte);
        advance = 0;
        // The 26.6 advance is rounded to the nearest pixel: 460 plus 32 is 492, and shifting by 6
        // gives 7. A missing glyph advances 0, so it takes no room.
        if (index != 0 && mImpl->Load(index)) advance = int((mImpl->face->glyph->advance.x + 32) >> 6);
        if (advance < 0) advance = 0;
    }
    return advance;
}

int SystemFontFace::TextWidth(const std::string& text) {
    int widest = 0;
    int width = 0;
    // Returns the width of the widest line. CR, LF and CR LF each end one line, so "ab\r\ncde"
    // measures the wider of "ab" and "cde". Empty text gives 0.
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            widest = std::max(widest, width);
            width = 0;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        width += CharAdvance(c);
    }
    return std::max(widest, width);
}

const SystemFontFace::Glyph* SystemFontFace::RenderedGlyph(unsigned char byte) {
    Glyph& glyph = mImpl->glyphs[byte];
    if (!glyph.ready) {
        glyph.ready = true;
        const int index = GlyphIndex(byte);
        if (index != 0 && mImpl->Load(index) && FT_Render_Glyph(mImpl->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_GlyphSlot slot = mImpl->face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = int(bitmap.width);
            glyph.rows = int(bitmap.rows);
            // Coverage is repacked into a tight buffer of width times rows bytes.
            glyph.coverage.assign((size_t)glyph.width * glyph.rows, 0);
            for (int row = 0; row < glyph.rows; ++row) {
                // FreeType's pitch may be negative, hence the signed offset.
                const unsigned char* src = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
                unsigned char* dst = glyph.coverage.data() + (size_t)row * glyph.width;
                for (int col = 0; col < glyph.width; ++col) {
                    // Mono bitmaps hold one bit per pixel, high bit first, which becomes 0 or 255.
                    // Gray levels are scaled so the top level becomes 255. Any other pixel mode
                    // leaves zeros.
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                        dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                    else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1)
                        dst[col] = (unsigned char)(src[col] * 255u / unsigned(bitmap.num_grays - 1));
                }
            }
        }
    }
    // An empty bitmap, such as a space, gives null, so callers only advance the pen.
    return glyph.width > 0 && glyph.rows > 0 ? &glyph : nullptr;
}

void SystemFontFace::DrawText(const PixelTarget& target, const PixelRect& clip, int x, int top,
                              const std::string& text, uint32_t rgb) {
    // The target must be 32 bits per pixel, with rows of at least width times 4 bytes.
    if (!target.pixels || target.width <= 0 || target.height <= 0 || target.pitch < target.width * 4) return;
    // The drawable area: the clip within the buffer.
    const int left = std::max(clip.x, 0);
    // The sums are done in 64 bits so that a huge clip cannot overflow. A clip at x -10 with width
    // 50 on a 30-wide buffer gives columns 0 up to 30.
    const int right = int(std::min((long long)clip.x + clip.width, (long long)target.width));
    const int upper = std::max(clip.y, 0);
    const int lower = int(std::min((long long)clip.y + clip.height, (long long)target.height));
    if (left >= right || upper >= lower) return;

    FT_Face face = mImpl->face;
    // `top` is the top of the line; glyphs hang from the baseline, one ascent below it.
    const long long baseline = (long long)top + mAscent;
    long long pen = x;
    auto pixelRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) + (ptrdiff_t)y * target.pitch);
    };

    for (unsigned char c : text) {
        const Glyph* glyph = RenderedGlyph(c);
        if (!glyph) {
            // Blanks show nothing but still advance.
            pen += CharAdvance(c);
            continue;
        }
        const long long gx = pen + glyph->left;
        const long long gy = baseline - glyph->top;
        for (int row = 0; row < glyph->rows; ++row) {
            const long long y = gy + row;
            if (y < upper || y >= lower) continue;
            const unsigned char* src = glyph->coverage.data() + (size_t)row * glyph->width;
            uint32_t* dst = pixelRow(int(y));
            // Only the glyph columns inside the drawable area are blended, and src is indexed from
            // the glyph's own left edge.
            const long long from = std::max<long long>(gx, left);
            const long long to = std::min<long long>(gx + glyph->width, right);
            for (long long px = from; px < to; ++px) dst[px] = Blend(dst[px], rgb, src[px - gx]);
        }
        pen += CharAdvance(c);
    }

    // Underlines are drawn only for scalable faces, after all glyphs, from the starting x to where
    // the pen ended.
    if (mImpl->underline && FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
        const double scale = double(face->size->metrics.y_ppem) / face->units_per_EM;
        const int thickness = std::max(1, int(std::lround(face->underline_thickness * scale)));
        // The underline position is in font units and negative below the baseline, so negating it
        // gives pixels downward. The line is centred on that point by half its thickness.
        const long long lineTop = baseline + std::lround(-face->underline_position * scale) - thickness / 2;
        for (long long y = std::max<long long>(lineTop, upper); y < std::min<long long>(lineTop + thickness, lower);
             ++y) {
            uint32_t* dst = pixelRow(int(y));
            for (long long px = std::max<long long>(x, left); px < std::min<long long>(pen, right); ++px)
                dst[px] = Blend(dst[px], rgb, 255);
        }
    }
}

}  // namespace platform
