/*
 * Builds a bitmap font's layers, either from a descriptor file or from one picture with a metrics
 * text. Load hands the file to the descriptor reader, which passes each command to ExecuteCommand;
 * commands creating layers register them under upper-cased names, and the LAYER commands look a
 * layer up by name and set its fields, image, glyph rectangles, offsets and kerning. Images come
 * through the FontImageLoader, are palettized and are cached by resolved path, and layers point
 * into that cache. Errors are collected and, when a loader is present, shown as fatal messages
 * naming the failing command's line. A layer must be created before it is named, and its image set
 * before its image map.
 */
#include "engine/graphics/FontData.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/base/PathUtils.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/DataPath.h"

namespace Brisk {

namespace {

// Shared error texts; the parameter-type one also follows any skipped entry in the per-character
// commands.
const char kInvalidType[] = "Invalid Paramater Type";
const char kInvalidCount[] = "Invalid Number of Parameters";
const char kSizeMismatch[] = "List Size Mismatch";

// The element is cast without a check, so it must be a single token and not a list.
const std::string& TokenText(const DataElement* element) {
    return static_cast<const SingleDataElement*>(element)->mString;
}

// trunc(value x 255), kept within the int range.
int ScaleUnit(double value) {
    // Example: 0.5 gives 127.5, truncated to 127.
    const double scaled = std::trunc(value * 255.0);
    // Written as a negated range test so that NaN also gives 0, as do values far outside any
    // colour range.
    if (!(scaled > -1e9 && scaled < 1e9)) return 0;
    return int(scaled);
}

// Reads an int after optional whitespace; false at the end or on a non-number.
bool ReadInt(const std::string& text, size_t& pos, int& out) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    size_t start = pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    const size_t digits = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    // At most nine digits, so atoi's result always fits an int; a bare sign or no digits fails.
    // Example: "  -12," gives -12 and leaves pos on the comma.
    if (pos == digits || pos - digits > 9) return false;
    out = std::atoi(text.substr(start, pos - start).c_str());
    return true;
}

}  // namespace

FontImageLoader::~FontImageLoader() = default;

FontLayer::FontLayer(FontData* owner) : mFontData(owner) {}

FontData::FontData() {
    // Every byte starts mapped to itself; SETCHARMAP and the case fallback in LoadWithImage change
    // single entries.
    for (int i = 0; i < 256; ++i) mCharMap[i] = static_cast<unsigned char>(i);
}

FontData::~FontData() = default;

bool FontData::Load(FontImageLoader* app, const std::string& path) {
    // A font loads once: a second Load or LoadWithImage returns false and keeps the first result.
    if (mInitialized) return false;
    mApp = app;
    // The header starts every message Error shows; mSourceFile is where SetImage takes the base
    // for image paths.
    mFontErrorHeader = "Font Descriptor Error in " + path + "\r\n";
    mSourceFile = path;
    mInitialized = ParseDescriptorFile(path);
    return mInitialized;
}

bool FontData::LoadWithImage(FontImageLoader* app, MemoryImage* image, const std::string& metricsPath) {
    if (mInitialized || !image) return false;
    mApp = app;
    mSourceFile = metricsPath;
    std::string text;
    // The metrics text holds the blank's width and an ascent, then pairs of a character and its
    // width.
    if (!platform::ReadWholeFile(metricsPath, text)) return false;

    // The file's second value (an ascent) is read past and not used: the
    // whole picture stands above the baseline, so text drawn at y ends at y.
    size_t pos = 0;
    int blankWidth = 0;
    int fileAscent = 0;
    if (!ReadInt(text, pos, blankWidth) || !ReadInt(text, pos, fileAscent)) return false;

    // The only layer, stored under the empty name, which FindLayer still finds because DescUpper
    // leaves an empty name empty.
    mFontLayerList.emplace_back(this);
    FontLayer* layer = &mFontLayerList.back();
    mFontLayerMap[""] = layer;
    layer->mImage = image;
    const int pictureWidth = image->GetWidth();
    const int pictureHeight = image->GetHeight();
    layer->mLayerHeight = pictureHeight;
    layer->mAscent = pictureHeight;
    // The space gets its width here because the pair loop skips whitespace and so can never read a
    // blank as the character.
    layer->mCharData[static_cast<unsigned char>(' ')].mWidth = blankWidth;

    // The glyphs lie side by side at y = 0 in the order of the pairs. A
    // rectangle never reaches past the picture, whatever widths the file claims.
    const Rect picture(0, 0, pictureWidth, pictureHeight);
    int x = 0;
    for (;;) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos >= text.size()) break;
        // Any non-blank byte, digits included, is taken as the character; reading stops at the end
        // or at the first character not followed by a number.
        const unsigned char c = static_cast<unsigned char>(text[pos++]);
        int width = 0;
        if (!ReadInt(text, pos, width)) break;
        FontCharData& glyph = layer->mCharData[c];
        glyph.mWidth = width;
        // Negative widths advance nothing and get no picture area. Example: pairs "a 5 b 7" give
        // 'a' the rectangle (0, 0, 5, h) and 'b' (5, 0, 7, h).
        const int step = std::max(width, 0);
        Rect rect = Rect(x, 0, step, pictureHeight).Intersection(picture);
        if (rect.width <= 0 || rect.height <= 0) rect = Rect();
        glyph.mImageRect = rect;
        // x stops growing once another step would pass 2^30, so the sum cannot overflow; glyphs
        // placed there lie outside the picture and clip to empty.
        x = (x > (1 << 30) - step) ? x : x + step;
    }

    // Letters missing in one case use the other case's glyph.
    for (int i = 0; i < 26; ++i) {
        const unsigned char upper = static_cast<unsigned char>('A' + i);
        const unsigned char lower = static_cast<unsigned char>('a' + i);
        // A width of 0 counts as a missing glyph. Example: with only 'a' listed, mCharMap['A']
        // becomes 'a'.
        const bool hasUpper = layer->mCharData[upper].mWidth != 0;
        const bool hasLower = layer->mCharData[lower].mWidth != 0;
        if (!hasUpper && hasLower) mCharMap[upper] = lower;
        if (!hasLower && hasUpper) mCharMap[lower] = upper;
    }
    mInitialized = true;
    return true;
}

bool FontData::Error(const std::string& text) {
    // Keeps the text as the last error as the base does, and also adds it to the full list.
    DescParser::Error(text);
    mErrors.push_back(text);
    if (mApp) {
        std::string message = mFontErrorHeader + text;
        if (mCurrentLineNum > 0) {
            char line[32];
            std::snprintf(line, sizeof line, "%d:\r\n\r\n", mCurrentLineNum);
            message += " on Line ";
            message += line;
            message += mCurrentLine;
        }
        mApp->ShowFatalError(message);
    }
    // Returns false so callers can end with return Error(...).
    return false;
}

FontLayer* FontData::FindLayer(const std::string& name) {
    // Layer names are stored upper-cased, so lookups ignore ASCII case.
    auto it = mFontLayerMap.find(DescUpper(name));
    return it == mFontLayerMap.end() ? nullptr : it->second;
}

FontLayer* FontData::DataToLayer(const DataElement* element) {
    // A null or list element yields null with no message, an unknown name reports Undefined Layer,
    // and the callers add their own parameter-type error after either.
    if (!element || element->mIsList) return nullptr;
    FontLayer* layer = FindLayer(TokenText(element));
    if (!layer) Error("Undefined Layer");
    return layer;
}

bool FontData::ExecuteCommand(ListDataElement& params) {
    // Command words are compared upper-cased, so the descriptor may write them in any case.
    const std::string command = DescUpper(TokenText(params.At(0)));
    const size_t count = params.Size();

    if (command == "DEFINE") return HandleDefine(params);
    if (command == "CREATEHORZSPANRECTLIST") return CreateHorzSpanRectList(params);
    if (command == "SETDEFAULTPOINTSIZE") {
        if (count != 2) return Error(kInvalidCount);
        return DataToInt(params.At(1), mDefaultPointSize);
    }
    if (command == "SETCHARMAP") {
        if (count != 3) return Error(kInvalidCount);
        std::vector<std::string> from;
        std::vector<std::string> to;
        if (!DataToStringVector(params.At(1), from) || !DataToStringVector(params.At(2), to)) return false;
        if (from.size() != to.size()) return Error(kSizeMismatch);
        // Entries that are not one character are skipped while the rest still take effect; a
        // single parameter-type error is reported after the loop.
        bool skipped = false;
        for (size_t i = 0; i < from.size(); ++i) {
            if (from[i].size() != 1 || to[i].size() != 1) {
                skipped = true;
                continue;
            }
            mCharMap[static_cast<unsigned char>(from[i][0])] = static_cast<unsigned char>(to[i][0]);
        }
        return skipped ? Error(kInvalidType) : true;
    }
    if (command == "CREATELAYER" || command == "CREATELAYERFROM") {
        const bool from = command == "CREATELAYERFROM";
        // Counts include the command word: CreateLayer takes a name, CreateLayerFrom a name and a
        // source layer.
        if (count != (from ? 3u : 2u)) return Error(kInvalidCount);
        if (params.At(1)->mIsList) return Error(kInvalidType);
        const std::string name = DescUpper(TokenText(params.At(1)));
        if (from) {
            FontLayer* source = DataToLayer(params.At(2));
            if (!source) return Error(kInvalidType);
            // The new layer starts as a copy of the source, so it carries the settings made on the
            // source before this command.
            mFontLayerList.push_back(*source);
        } else {
            mFontLayerList.emplace_back(this);
        }
        // A second layer of a known name is still drawn, but cannot be named;
        // the error is shown and reading goes on.
        if (mFontLayerMap.count(name)) {
            Error("Layer Already Exists");
            return true;
        }
        // The map keeps the address of the list's last element, so the list must keep its elements
        // in place as more layers are added.
        mFontLayerMap[name] = &mFontLayerList.back();
        return true;
    }
    // Any other word beginning with LAYER goes to the layer tables, which report their own Unknown
    // Command.
    if (command.compare(0, 5, "LAYER") == 0) return ExecuteLayerCommand(command, params);
    return Error("Unknown Command");
}

bool FontData::ExecuteLayerCommand(const std::string& command, ListDataElement& params) {
    // Commands taking a layer and one integer, with the field it sets.
    static const struct {
        const char* name;
        int FontLayer::*field;
    } kIntCommands[] = {
        {"LAYERSETPOINTSIZE", &FontLayer::mPointSize},
        {"LAYERSETASCENT", &FontLayer::mAscent},
        {"LAYERSETASCENTPADDING", &FontLayer::mAscentPadding},
        {"LAYERSETLINESPACINGOFFSET", &FontLayer::mLineSpacingOffset},
        {"LAYERSETSPACING", &FontLayer::mSpacing},
        {"LAYERSETBASEORDER", &FontLayer::mBaseOrder},
    };
    static const struct {
        const char* name;
        size_t count;
    } kCounts[] = {
        {"LAYERREQUIRETAGS", 3},     {"LAYEREXCLUDETAGS", 3},  {"LAYERPOINTRANGE", 4},
        {"LAYERSETIMAGE", 3},        {"LAYERSETDRAWMODE", 3},  {"LAYERSETCOLORMULT", 3},
        {"LAYERSETCOLORADD", 3},     {"LAYERSETOFFSET", 3},    {"LAYERSETCHARWIDTHS", 4},
        {"LAYERSETIMAGEMAP", 4},     {"LAYERSETCHAROFFSETS", 4}, {"LAYERSETKERNINGPAIRS", 4},
        {"LAYERSETCHARORDERS", 4},
    };

    int FontLayer::*intField = nullptr;
    size_t expected = 0;
    // Counts include the command word; an integer command takes the word, the layer and the value.
    // Example: "LayerSetAscent Main 12" has three elements and sets Main's mAscent to 12.
    for (const auto& c : kIntCommands)
        if (command == c.name) {
            intField = c.field;
            expected = 3;
        }
    for (const auto& c : kCounts)
        if (command == c.name) expected = c.count;
    // 0 means the name was in neither table.
    if (expected == 0) return Error("Unknown Command");
    if (params.Size() != expected) return Error(kInvalidCount);

    FontLayer* layer = DataToLayer(params.At(1));
    if (!layer) return Error(kInvalidType);

    // The member pointer lets DataToInt write straight into the chosen field; a bad value is
    // reported there.
    if (intField) return DataToInt(params.At(2), layer->*intField);

    if (command == "LAYERREQUIRETAGS" || command == "LAYEREXCLUDETAGS") {
        std::vector<std::string> tags;
        if (!DataToStringVector(params.At(2), tags)) return false;
        auto& target = command == "LAYERREQUIRETAGS" ? layer->mRequiredTags : layer->mExcludedTags;
        // Tags are appended, so repeated commands add up; they are stored upper-cased.
        for (const auto& tag : tags) target.push_back(DescUpper(tag));
        return true;
    }
    if (command == "LAYERPOINTRANGE") {
        int minimum = 0;
        int maximum = 0;
        // Both values are read before either is stored, so a bad value leaves the range unchanged.
        if (!DataToInt(params.At(2), minimum) || !DataToInt(params.At(3), maximum)) return false;
        layer->mMinPointSize = minimum;
        layer->mMaxPointSize = maximum;
        return true;
    }
    if (command == "LAYERSETIMAGE") return SetImage(layer, params.At(2));
    if (command == "LAYERSETDRAWMODE") {
        int mode = 0;
        if (!DataToInt(params.At(2), mode)) return false;
        if (mode != 0 && mode != 1) return Error(kInvalidType);
        layer->mDrawMode = mode;
        return true;
    }
    if (command == "LAYERSETCOLORMULT" || command == "LAYERSETCOLORADD") {
        std::vector<double> values;
        if (!DataToDoubleVector(params.At(2), values)) return false;
        if (values.size() != 4) return Error(kInvalidType);
        // Each component scales from 0..1 to 0..255 by truncation: (1, 0.5, 0, 1) gives 255, 127,
        // 0, 255. ScaleUnit does not clamp values outside 0..1.
        Color color(ScaleUnit(values[0]), ScaleUnit(values[1]), ScaleUnit(values[2]), ScaleUnit(values[3]));
        (command == "LAYERSETCOLORMULT" ? layer->mColorMult : layer->mColorAdd) = color;
        return true;
    }
    if (command == "LAYERSETOFFSET") {
        std::vector<int> values;
        if (!DataToIntVector(params.At(2), values)) return false;
        if (values.size() != 2) return Error(kInvalidType);
        layer->mOffsetX = values[0];
        layer->mOffsetY = values[1];
        return true;
    }
    if (command == "LAYERSETCHARWIDTHS") return SetCharValues(layer, params.At(2), params.At(3), &FontCharData::mWidth);
    if (command == "LAYERSETCHARORDERS") return SetCharValues(layer, params.At(2), params.At(3), &FontCharData::mOrder);
    if (command == "LAYERSETIMAGEMAP") return SetImageMap(layer, params.At(2), params.At(3));
    if (command == "LAYERSETCHAROFFSETS") return SetCharOffsets(layer, params.At(2), params.At(3));
    // Only LayerSetKerningPairs is left, since every other name in the tables is handled above.
    return SetKerningPairs(layer, params.At(2), params.At(3));  // LAYERSETKERNINGPAIRS
}

bool FontData::CreateHorzSpanRectList(ListDataElement& params) {
    // Parameters: a name, a rectangle (x, y, w, h) whose width is not used, and a list of widths;
    // the result is a define of rectangles laid side by side.
    if (params.Size() != 4) return Error(kInvalidCount);
    if (params.At(1)->mIsList) return Error(kInvalidType);
    std::vector<int> rect;
    std::vector<int> widths;
    if (!DataToIntVector(params.At(2), rect)) return false;
    if (rect.size() != 4) return Error(kInvalidType);
    if (!DataToIntVector(params.At(3), widths)) return false;
    auto list = std::make_unique<ListDataElement>();
    // Example: rectangle (10, 20, 0, 16) with widths (4, 6) defines ((10, 20, 4, 16), (14, 20, 6,
    // 16)). x is a long long so the running sum cannot overflow; the values are stored as text and
    // read back as ints when used.
    long long x = rect[0];
    for (int width : widths) {
        auto item = std::make_unique<ListDataElement>();
        for (long long v : {x, (long long)rect[1], (long long)width, (long long)rect[3]})
            item->Append(std::make_unique<SingleDataElement>(std::to_string(v)));
        list->Append(std::move(item));
        x += width;
    }
    // Replaces any define of the same name, upper-cased as LookupDefine compares names.
    mDefineMap[DescUpper(TokenText(params.At(1)))] = std::move(list);
    return true;
}

bool FontData::SetImage(FontLayer* layer, const DataElement* fileParam) {
    std::string file;
    if (!DataToString(fileParam, file)) return false;
    // The resolved path is the cache key, so layers naming the same file share one image, loaded
    // and palettized once.
    const std::string path = ResolvePath(file, PathDirectory(mSourceFile, false));
    auto it = mImageMap.find(path);
    if (it != mImageMap.end()) {
        layer->mImage = it->second.get();
        return true;
    }
    // Without a loader no image can be loaded, and the command fails.
    std::unique_ptr<MemoryImage> image = mApp ? mApp->LoadImage(path) : nullptr;
    if (!image) return Error("Failed to Load Image");
    image->Palettize();
    // The layer keeps a plain pointer; mImageMap owns the image.
    layer->mImage = image.get();
    mImageMap[path] = std::move(image);
    return true;
}

bool FontData::SetCharValues(FontLayer* layer, const DataElement* charsParam, const DataElement* valuesParam,
                             int FontCharData::*field) {
    // field is the member to set: mWidth for LayerSetCharWidths, mOrder for LayerSetCharOrders.
    // Entries longer than one character are skipped as in SETCHARMAP.
    std::vector<std::string> chars;
    std::vector<int> values;
    if (!DataToStringVector(charsParam, chars) || !DataToIntVector(valuesParam, values)) return false;
    if (chars.size() != values.size()) return Error(kSizeMismatch);
    bool skipped = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].size() != 1) {
            skipped = true;
            continue;
        }
        layer->mCharData[static_cast<unsigned char>(chars[i][0])].*field = values[i];
    }
    return skipped ? Error(kInvalidType) : true;
}

bool FontData::SetImageMap(FontLayer* layer, const DataElement* charsParam, const DataElement* rectsParam) {
    // LayerSetImage must come first, since the rectangles are checked against this picture.
    if (!layer->mImage) return Error("Layer image not set");
    std::vector<std::string> chars;
    std::unique_ptr<ListDataElement> rects;
    if (!DataToStringVector(charsParam, chars) || !DataToList(rectsParam, rects)) return false;
    if (chars.size() != rects->Size()) return Error(kSizeMismatch);
    const int pictureWidth = layer->mImage->GetWidth();
    const int pictureHeight = layer->mImage->GetHeight();
    bool skipped = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        const DataElement* element = rects->At(i);
        // A bad entry returns at once, leaving the earlier characters of the same command already
        // set.
        if (!element->mIsList) return Error(kInvalidType);
        std::vector<int> r;
        if (!DataToIntVector(element, r)) return false;
        if (r.size() != 4) return Error(kInvalidType);
        // Only the corner and the far edges are checked: a rectangle of
        // negative size is taken and its glyph draws nothing (the drawing
        // context refuses sources that are not inside their picture).
        if (r[0] < 0 || r[1] < 0 || (long long)r[0] + r[2] > pictureWidth || (long long)r[1] + r[3] > pictureHeight)
            return Error("Image rectangle out of bounds");
        if (chars[i].size() != 1) {
            skipped = true;
            continue;
        }
        layer->mCharData[static_cast<unsigned char>(chars[i][0])].mImageRect = Rect(r[0], r[1], r[2], r[3]);
    }
    // The layer height is the largest glyph rectangle height plus y offset over all 256
    // characters; a 16-high glyph with offset 2 gives 18. Offsets set after this command do not
    // update it.
    long long height = (long long)layer->mCharData[0].mImageRect.height + layer->mCharData[0].mOffsetY;
    for (const FontCharData& glyph : layer->mCharData)
        height = std::max(height, (long long)glyph.mImageRect.height + glyph.mOffsetY);
    // Clamped because the long long sum of two ints can leave the int range.
    layer->mLayerHeight = int(std::clamp<long long>(height, INT_MIN, INT_MAX));
    return skipped ? Error(kInvalidType) : true;
}

bool FontData::SetCharOffsets(FontLayer* layer, const DataElement* charsParam, const DataElement* offsetsParam) {
    std::vector<std::string> chars;
    std::unique_ptr<ListDataElement> offsets;
    if (!DataToStringVector(charsParam, chars) || !DataToList(offsetsParam, offsets)) return false;
    // Each offset is an (x, y) list matched to a character by position.
    if (chars.size() != offsets->Size()) return Error(kSizeMismatch);
    bool skipped = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        const DataElement* element = offsets->At(i);
        if (!element->mIsList) return Error(kInvalidType);
        std::vector<int> v;
        if (!DataToIntVector(element, v)) return false;
        if (v.size() != 2) return Error(kInvalidType);
        if (chars[i].size() != 1) {
            skipped = true;
            continue;
        }
        FontCharData& glyph = layer->mCharData[static_cast<unsigned char>(chars[i][0])];
        glyph.mOffsetX = v[0];
        glyph.mOffsetY = v[1];
    }
    return skipped ? Error(kInvalidType) : true;
}

bool FontData::SetKerningPairs(FontLayer* layer, const DataElement* pairsParam, const DataElement* valuesParam) {
    std::vector<std::string> pairs;
    std::vector<int> values;
    if (!DataToStringVector(pairsParam, pairs) || !DataToIntVector(valuesParam, values)) return false;
    if (pairs.size() != values.size()) return Error(kSizeMismatch);
    bool skipped = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Each entry names two characters: the first selects the glyph, the second the index into
        // its kerning table. Only the low byte of the value is kept: 300 becomes 44, 255 becomes
        // -1, -3 stays -3.
        if (pairs[i].size() != 2) {
            skipped = true;
            continue;
        }
        // The value's low byte, read as a signed byte.
        layer->mCharData[static_cast<unsigned char>(pairs[i][0])]
            .mKerningOffsets[static_cast<unsigned char>(pairs[i][1])] = static_cast<signed char>(values[i] & 0xFF);
    }
    return skipped ? Error(kInvalidType) : true;
}

}  // namespace Brisk
