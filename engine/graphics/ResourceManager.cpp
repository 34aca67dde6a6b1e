/*
 * Reads an XML manifest of image, sound and font declarations into three id-keyed tables, tagging
 * each with the id of its enclosing Resources element, and later loads the declared files through
 * a ResourceHost that makes images, loads sounds and shows errors. Loading moves a cursor through
 * the tables, images first, then sounds, then fonts. File work is done without the recursive lock,
 * and each finished object is handed over under the lock, keeping the first one when two loaders
 * race. The first error is kept with its manifest position, and it stops further parsing and
 * loading until LoadResources clears it. FreeGroup takes loaded objects out of the tables and
 * frees them after releasing the lock.
 */
#include "engine/graphics/ResourceManager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/graphics/CelAnimation.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/ImageRegistry.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/XMLParser.h"
#include "platform/AsciiText.h"
#include "platform/MessageBox.h"

namespace Brisk {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A decimal integer the way the C library's atoi reads one (leading blanks,
// a sign, digits; anything else ends it; nothing readable is 0), limited to
// the int range.
int ReadInt(const char* text) {
    // strtoll saturates at the long long range and reports nothing on failure, so '  -12px' gives
    // -12, 'abc' gives 0 and '9999999999' is clamped to INT_MAX.
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// A floating-point number as atof reads one, but always with '.' as the
// decimal point whatever the user's locale; nothing readable is 0.
double ReadDouble(const std::string& text) {
    // from_chars skips no blanks and takes no '+', so both are stepped over here. It also ignores
    // the locale and leaves any text after the number unread: ' +0.75db' gives 0.75.
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    if (p < end && *p == '+') ++p;
    double value = 0.0;
    // A number that does not parse, or is out of range for double, gives 0.
    if (std::from_chars(p, end, value).ec != std::errc()) return 0.0;
    return value;
}

// Integers at the start of the text and after every ','.
std::vector<int> ReadIntList(const std::string& text) {
    std::vector<int> values;
    size_t start = 0;
    for (;;) {
        // At least one value is always read: empty text gives {0}, and '4, 8,,2' gives 4, 8, 0, 2,
        // since strtoll skips the blank after a comma.
        values.push_back(ReadInt(text.c_str() + start));
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}

std::string WithoutTrailingSlash(std::string text) {
    // Only one trailing slash or backslash is removed: 'gfx//' becomes 'gfx/'.
    if (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
    return text;
}

bool Has(const std::map<std::string, std::string>& attributes, const char* name) {
    return attributes.count(name) != 0;
}

std::string Value(const std::map<std::string, std::string>& attributes, const char* name) {
    auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
}

}  // namespace

// --- ResourceHost ---

ResourceHost::ResourceHost(ImageRegistry* registry) : mRegistry(registry) {}

ResourceHost::~ResourceHost() = default;

std::unique_ptr<MemoryImage> ResourceHost::CreateImage() {
    // A host without its own registry uses the application's.
    return std::make_unique<MemoryImage>(mRegistry ? mRegistry : AppImageRegistry());
}

bool ResourceHost::Is3DAccelerated() const {
    ImageRegistry* registry = mRegistry ? mRegistry : AppImageRegistry();
    return registry && registry->Is3DAccelerated();
}

// The base host's version loads no sounds, and LoadSoundEntry treats false as a failed entry.
bool ResourceHost::LoadSound(int, const std::string&) { return false; }

void ResourceHost::FreeSound(int) {}

void ResourceHost::SetSoundDefaults(int, double, int) {}

// Base hooks: no surface is taken and no palette reduction is put off, so LoadImageEntry
// palettizes at once.
bool ResourceHost::UseSurface(MemoryImage&) { return false; }

bool ResourceHost::PalettizeLater(MemoryImage&) { return false; }

std::unique_ptr<MemoryImage> ResourceHost::LoadImage(const std::string& path) {
    // Passes true where LoadImageEntry passes lookForAlpha.
    std::unique_ptr<ImageLib::Image> picture(ImageLib::LoadImageFile(path, true));
    if (!picture) return nullptr;
    std::unique_ptr<MemoryImage> image = CreateImage();
    if (!image || !image->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight())) return nullptr;
    return image;
}

void ResourceHost::ShowFatalError(const std::string& text) {
    platform::BoxRequest request;
    request.text = text;
    request.caption = "FATAL ERROR";
    request.icon = platform::BoxIcon::Error;
    platform::ShowMessageBox(request);
}

// --- resource records ---

ResourceManager::BaseRes::~BaseRes() = default;

void ResourceManager::ImageRes::DeleteResource() { mImage.reset(); }

ResourceManager::FontRes::~FontRes() = default;

void ResourceManager::FontRes::DeleteResource() {
    mFont.reset();
    mImage.reset();
}

// --- ResourceManager ---

ResourceManager::ResourceManager(ResourceHost* host) : mHost(host) {
    // Without a host, the manager makes and owns a default one.
    if (!mHost) {
        mOwnHost = std::make_unique<ResourceHost>();
        mHost = mOwnHost.get();
    }
    // An empty group makes the cursor cover every group.
    ResetCursor(mCursor, std::string());
}

ResourceManager::~ResourceManager() = default;

std::string ResourceManager::ErrorText() const {
    Lock lock(mLock);
    return mError;
}

bool ResourceManager::HadError() const {
    Lock lock(mLock);
    return mHasFailed;
}

std::string ResourceManager::GetDefaultPath() const {
    Lock lock(mLock);
    return mDefaultPath;
}

std::string ResourceManager::GetDefaultIdPrefix() const {
    Lock lock(mLock);
    return mDefaultIdPrefix;
}

// Only the first error is kept and later ones are dropped. While a manifest is being read, the
// parser's line and file are appended. It always returns false, so callers can return its result
// as their own failure.
bool ResourceManager::RecordError(const std::string& text) {
    Lock lock(mLock);
    if (mHasFailed) return false;
    mHasFailed = true;
    mError = text;
    if (mXMLParser) {
        if (mXMLParser->LineNumber() > 0) mError += " on Line " + std::to_string(mXMLParser->LineNumber());
        if (!mXMLParser->FileName().empty()) mError += " in File '" + mXMLParser->FileName() + "'";
    }
    return false;
}

// --- reading a manifest ---

bool ResourceManager::ParseResourcesFile(const std::string& fileName) {
    // Manifests are small: the whole read holds the lock, so that a loading
    // thread never sees a half-made declaration or the reader's position.
    Lock lock(mLock);
    XMLParser parser;
    // Points at the local parser only for this call. It is reset before the return, so a
    // RecordError after the read appends no position.
    mXMLParser = &parser;
    bool closed = false;
    if (!parser.OpenFile(fileName)) {
        RecordError("Resource file not found: " + fileName);
    } else {
        XMLElement element;
        bool started = false;
        // Skips anything that comes before the first start tag.
        while (parser.ReadNextElement(element))
            if (element.mType == XMLElement::TYPE_START) {
                started = true;
                break;
            }
        if (started) {
            // A wrong root tag is recorded, and ParseManifest then reads nothing because an error
            // is set.
            if (element.mValue != "ResourceManifest") RecordError("Expecting ResourceManifest tag");
            closed = ParseManifest();
        } else if (!parser.Failed()) {
            RecordError("Expecting ResourceManifest tag");
        }
        if (parser.Failed()) RecordError(parser.ErrorText());
    }
    // A missing end tag is only a warning, and it is printed only when no error was recorded.
    if (!mHasFailed && !closed)
        std::fprintf(stderr, "Warning: resource manifest '%s' ends before its closing tags\n", fileName.c_str());
    mXMLParser = nullptr;
    // An error recorded earlier (and not yet cleared by LoadResources) makes
    // this read fail too.
    return !mHasFailed;
}

// Reads to the end of the file, or until an error is recorded; true when the
// manifest's end tag was among what it read.
bool ResourceManager::ParseManifest() {
    bool closed = false;
    XMLElement element;
    // Each Resources element goes to ParseGroup, which reads up to its end tag; elements of other
    // kinds are ignored.
    while (!mHasFailed && mXMLParser->ReadNextElement(element)) {
        switch (element.mType) {
            case XMLElement::TYPE_START:
                if (element.mValue == "Resources") {
                    const std::string id = Value(element.mAttributes, "id");
                    if (id.empty()) {
                        RecordError("No id specified.");
                        break;
                    }
                    // ParseCommonAttributes tags the group's entries with this id.
                    mCurrentGroup = id;
                    ParseGroup();
                } else {
                    RecordError("Invalid Section '" + element.mValue + "'");
                }
                break;
            case XMLElement::TYPE_TEXT:
                RecordError("Element Not Expected '" + element.mValue + "'");
                break;
            case XMLElement::TYPE_END:
                if (element.mValue == "ResourceManifest" && element.mSection == "ResourceManifest") closed = true;
                break;
            default:
                break;
        }
    }
    return closed;
}

bool ResourceManager::ParseGroup() {
    XMLElement element;
    while (!mHasFailed && mXMLParser->ReadNextElement(element)) {
        if (element.mType == XMLElement::TYPE_START) {
            const std::string& name = element.mValue;
            if (name == "Image")
                ReadImageEntry(element);
            else if (name == "Sound")
                ReadSoundEntry(element);
            else if (name == "Font")
                ReadFontEntry(element);
            else if (name == "SetDefaults")
                ReadDefaultsEntry(element);
            else
                return RecordError("Invalid Section '" + name + "'");
            // The entry reader recorded an error, so the group stops here.
            if (mHasFailed) return false;
            // An entry is closed at once: self-closing, or its end tag follows.
            XMLElement closing;
            // End of input at this point ends the group without recording an error.
            if (!mXMLParser->ReadNextElement(closing)) return false;
            if (closing.mType != XMLElement::TYPE_END) return RecordError("Unexpected element found.");
        } else if (element.mType == XMLElement::TYPE_TEXT) {
            return RecordError("Element Not Expected '" + element.mValue + "'");
        } else if (element.mType == XMLElement::TYPE_END) {
            // The group's end tag; control goes back to ParseManifest.
            return true;
        }
    }
    return false;
}

bool ResourceManager::ParseCommonAttributes(XMLElement& element, BaseRes& res, std::string& id) {
    // Paths starting with '!' are kept as written, without the default path; '!program' marks an
    // entry that LoadNext never loads and that a per-group count leaves out. Without an id
    // attribute, the id is the file name with its directory and last extension removed: default
    // path 'gfx/', path 'ui/ok.png' and prefix 'UI_' give mPath 'gfx/ui/ok.png' and id 'UI_ok'.
    const std::string path = Value(element.mAttributes, "path");
    if (path.empty()) return RecordError("No path specified.");
    // The attributes are kept for the type-specific readers and loaders, which read them again
    // later.
    res.mXMLAttributes = element.mAttributes;
    res.mFromProgram = false;
    if (path[0] == '!') {
        res.mPath = path;
        res.mFromProgram = path == "!program";
    } else {
        res.mPath = mDefaultPath + path;
    }
    if (Has(element.mAttributes, "id")) {
        id = mDefaultIdPrefix + Value(element.mAttributes, "id");
    } else {
        std::string name = res.mPath;
        const size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
        id = mDefaultIdPrefix + name;
    }
    res.mResGroup = mCurrentGroup;
    return true;
}

bool ResourceManager::ParseImageAttributes(ImageRes& res) {
    const auto& a = res.mXMLAttributes;
    // Each flag depends only on whether its attribute is present, not on its value.
    res.mPalletize = !Has(a, "nopal");
    res.mA4R4G4B4 = Has(a, "a4r4g4b4");
    res.mA8R8G8B8 = Has(a, "a8r8g8b8");
    res.mMinSubdivide = Has(a, "minsubdivide");
    res.mDDSurface = Has(a, "ddsurface");
    res.mNoBits = Has(a, "nobits");
    res.mNoBits2D = Has(a, "nobits2d");
    res.mNoBits3D = Has(a, "nobits3d");
    res.mAlphaCompanion = !Has(a, "noalpha");
    if (Has(a, "alphaimage")) res.mAlphaImage = mDefaultPath + Value(a, "alphaimage");
    if (Has(a, "alphagrid")) res.mAlphaGridImage = mDefaultPath + Value(a, "alphagrid");
    // A value that does not read as a number gives 0 and is rejected by the rows and cols check
    // below.
    if (Has(a, "rows")) res.mRows = ReadInt(Value(a, "rows").c_str());
    if (Has(a, "cols")) res.mCols = ReadInt(Value(a, "cols").c_str());

    int type = CelAnimationNone;
    if (Has(a, "anim")) {
        // Animation names are matched without regard to case.
        const std::string anim = platform::AsciiLower(Value(a, "anim"));
        if (anim == "none")
            type = CelAnimationNone;
        else if (anim == "once")
            type = CelAnimationOnce;
        else if (anim == "pingpong")
            type = CelAnimationPingPong;
        else if (anim == "loop")
            type = CelAnimationLoop;
        else
            return RecordError("Invalid animation type.");
    }
    // Cel sizes are the picture's size divided by these.
    if (res.mRows < 1 || res.mCols < 1) return RecordError("Invalid rows or cols.");

    if (type != CelAnimationNone) {
        CelAnimation& anim = res.mAnimInfo;
        anim.mType = type;
        // Defaults are a frame delay of 1 and begin and end delays of 0. SetUp gets the larger of
        // rows and cols, so rows 1 and cols 8 pass 8.
        anim.mFrameDelay = Has(a, "framedelay") ? ReadInt(Value(a, "framedelay").c_str()) : 1;
        const int beginDelay = Has(a, "begindelay") ? ReadInt(Value(a, "begindelay").c_str()) : 0;
        const int endDelay = Has(a, "enddelay") ? ReadInt(Value(a, "enddelay").c_str()) : 0;
        if (Has(a, "perframedelay")) anim.mPerFrameDelay = ReadIntList(Value(a, "perframedelay"));
        if (Has(a, "framemap")) anim.mFrameMap = ReadIntList(Value(a, "framemap"));
        anim.SetUp(std::max(res.mRows, res.mCols), beginDelay, endDelay);
    }
    return true;
}

// Common reader for declarations with no attributes of their own to check. Ids are unique only
// within one table, so an image and a sound may share one, and a rejected entry leaves the table
// unchanged.
template <typename Map>
bool ResourceManager::DeclareEntry(Map& map, XMLElement& element,
                                   std::unique_ptr<typename Map::mapped_type::element_type> res) {
    std::string id;
    if (!ParseCommonAttributes(element, *res, id)) return false;
    if (map.count(id)) return RecordError("Resource already defined.");
    map.emplace(id, std::move(res));
    return true;
}

bool ResourceManager::ReadImageEntry(XMLElement& element) {
    auto res = std::make_unique<ImageRes>();
    std::string id;
    if (!ParseCommonAttributes(element, *res, id)) return false;
    if (mImageMap.count(id)) return RecordError("Resource already defined.");
    // The image's own attributes are read before it is declared, so that a
    // bad entry leaves no half-made declaration behind.
    if (!ParseImageAttributes(*res)) return false;
    mImageMap.emplace(id, std::move(res));
    return true;
}

bool ResourceManager::ReadSoundEntry(XMLElement& element) {
    auto res = std::make_unique<SoundRes>();
    // Volume and pan are read before the common attributes; if those fail, the record is dropped.
    if (Has(element.mAttributes, "volume")) res->mVolume = ReadDouble(Value(element.mAttributes, "volume"));
    if (Has(element.mAttributes, "pan")) res->mPanning = ReadInt(Value(element.mAttributes, "pan").c_str());
    return DeclareEntry(mSoundMap, element, std::move(res));
}

bool ResourceManager::ReadFontEntry(XMLElement& element) {
    auto res = std::make_unique<FontRes>();
    res->mImagePath = Value(element.mAttributes, "image");
    // Tags longer than kMaxTagsLength characters are cut.
    res->mTags = Value(element.mAttributes, "tags").substr(0, kMaxTagsLength);
    return DeclareEntry(mFontMap, element, std::move(res));
}

bool ResourceManager::ReadDefaultsEntry(XMLElement& element) {
    if (Has(element.mAttributes, "path")) {
        // An empty value clears the default path (rather than making every
        // later path absolute).
        const std::string path = WithoutTrailingSlash(Value(element.mAttributes, "path"));
        // One trailing separator is removed and '/' is added, so 'snd\' and 'snd' both give
        // 'snd/'.
        mDefaultPath = path.empty() ? std::string() : path + "/";
    }
    // The id prefix also loses one trailing slash, but gets none added back.
    if (Has(element.mAttributes, "idprefix"))
        mDefaultIdPrefix = WithoutTrailingSlash(Value(element.mAttributes, "idprefix"));
    return true;
}

// --- loading ---

void ResourceManager::ResetCursor(LoadCursor& cursor, const std::string& group) {
    cursor.group = group;
    cursor.image = mImageMap.begin();
    cursor.sound = mSoundMap.begin();
    cursor.font = mFontMap.begin();
}

template <typename Map>
typename Map::mapped_type::element_type* ResourceManager::NextToLoad(Map& map, typename Map::iterator& pos,
                                                                      const std::string& group) {
    // An empty group matches every group. The position stays on the entry returned, so the next
    // call looks at it again and moves past it once it is loaded. A failed load records an error,
    // which makes LoadNext stop before it looks again.
    for (; pos != map.end(); ++pos) {
        auto* res = pos->second.get();
        if (!group.empty() && res->mResGroup != group) continue;
        if (res->IsLoaded() || res->mFromProgram) continue;
        return res;  // the position stays here; once loaded it is passed over
    }
    return nullptr;
}

// Images go first, then sounds, then fonts. Returns false when nothing is left, when an error is
// set, or when the load fails.
bool ResourceManager::LoadNext(LoadCursor& cursor) {
    ImageRes* image = nullptr;
    SoundRes* sound = nullptr;
    FontRes* font = nullptr;
    {
        Lock lock(mLock);
        if (mHasFailed) return false;
        image = NextToLoad(mImageMap, cursor.image, cursor.group);
        if (!image) sound = NextToLoad(mSoundMap, cursor.sound, cursor.group);
        if (!image && !sound) font = NextToLoad(mFontMap, cursor.font, cursor.group);
    }
    // Files are read without the lock; declarations never change once made,
    // and the loaded object is handed over under the lock.
    if (image) return LoadImageEntry(*image);
    if (sound) return LoadSoundEntry(*sound);
    if (font) return LoadFontEntry(*font);
    return false;
}

// Sets the shared position that LoadOneResource advances.
void ResourceManager::BeginGroupLoad(const std::string& group) {
    Lock lock(mLock);
    ResetCursor(mCursor, group);
}

// Loads one declaration per call; returns false once the group is done or an error is set.
bool ResourceManager::LoadOneResource() {
    // LoadNext touches the position only under the lock.
    return LoadNext(mCursor);
}

bool ResourceManager::LoadResources(const std::string& group) {
    LoadCursor cursor;
    {
        Lock lock(mLock);
        // Clears any earlier error, including one from reading a manifest, so this load starts
        // fresh.
        mHasFailed = false;
        mError.clear();
        // Uses a local position, so a group load started with BeginGroupLoad is not disturbed.
        ResetCursor(cursor, group);
    }
    while (LoadNext(cursor)) {
    }
    // Tells a finished run apart from a failed one.
    return !HadError();
}

bool ResourceManager::LoadImageEntry(ImageRes& res) {
    // The loader is asked to look for an alpha companion only when the entry names no alpha image
    // and no alpha grid.
    const bool lookForAlpha = res.mAlphaCompanion && res.mAlphaImage.empty() && res.mAlphaGridImage.empty();
    std::unique_ptr<ImageLib::Image> picture(ImageLib::LoadImageFile(res.mPath, lookForAlpha));
    if (!picture) return RecordError("Failed to load image: " + res.mPath);
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    uint32_t* bits = picture->GetBits();

    if (!res.mAlphaImage.empty()) {
        std::unique_ptr<ImageLib::Image> alpha(ImageLib::LoadImageFile(res.mAlphaImage, true));
        if (!alpha) return RecordError("Failed to load image: " + res.mAlphaImage);
        if (alpha->GetWidth() != width || alpha->GetHeight() != height)
            return RecordError("AlphaImage size mismatch between " + res.mPath + " and " + res.mAlphaImage);
        const uint32_t* a = alpha->GetBits();
        const size_t count = size_t(width) * size_t(height);
        // The lowest byte of each alpha-image pixel becomes the picture's alpha, and the colour
        // bytes stay.
        for (size_t i = 0; i < count; ++i) bits[i] = (bits[i] & 0x00FFFFFF) | ((a[i] & 0xFF) << 24);
    }

    if (!res.mAlphaGridImage.empty()) {
        std::unique_ptr<ImageLib::Image> grid(ImageLib::LoadImageFile(res.mAlphaGridImage, true));
        if (!grid) return RecordError("Failed to load image: " + res.mAlphaGridImage);
        // The grid holds one cel's alpha and is applied to every cel: a 256x64 picture with rows 1
        // and cols 4 needs a 64x64 grid. Integer division leaves any right or bottom remainder
        // with its own alpha.
        const int celWidth = width / res.mCols;
        const int celHeight = height / res.mRows;
        if (grid->GetWidth() != celWidth || grid->GetHeight() != celHeight)
            return RecordError("GridAlphaImage size mismatch between " + res.mPath + " and " + res.mAlphaGridImage);
        const uint32_t* g = grid->GetBits();
        for (int row = 0; row < res.mRows; ++row)
            for (int col = 0; col < res.mCols; ++col)
                for (int y = 0; y < celHeight; ++y) {
                    // Start of line y of cel (row, col) within the full picture.
                    uint32_t* line = bits + size_t(row * celHeight + y) * size_t(width) + size_t(col * celWidth);
                    const uint32_t* alphaLine = g + size_t(y) * size_t(celWidth);
                    for (int x = 0; x < celWidth; ++x)
                        line[x] = (line[x] & 0x00FFFFFF) | ((alphaLine[x] & 0xFF) << 24);
                }
    }

    std::unique_ptr<MemoryImage> image = mHost->CreateImage();
    // The bits belong to picture, which is released only after SetBits.
    if (!image || !image->SetBits(bits, width, height))
        return RecordError("Failed to load image: " + res.mPath);
    picture.reset();

    const bool is3D = mHost->Is3DAccelerated();
    // nobits always drops the pixel data after setup; nobits3d drops it only with 3D acceleration,
    // and nobits2d only without it.
    bool purge = res.mNoBits || (res.mNoBits3D && is3D) || (res.mNoBits2D && !is3D);
    if (res.mDDSurface) {
        image->CheckAlpha();
        // Only an image without alpha goes to a display surface, and its bits are then dropped.
        if (!image->HasAlpha()) {
            mHost->UseSurface(*image);
            purge = true;
        }
    }
    if (res.mPalletize) {
        // An image kept in a display surface is reduced when its pixels are
        // next made (and again after every display rebuild).
        if (mHost->PalettizeLater(*image))
            image->RequestPalette();
        else
            image->Palettize();
    }
    // The entry's texture flags are added to the ones the image already has.
    int flags = image->GetTextureFlags();
    if (res.mA4R4G4B4) flags |= MemoryImage::TEXTURE_A4R4G4B4;
    if (res.mA8R8G8B8) flags |= MemoryImage::TEXTURE_A8R8G8B8;
    if (res.mMinSubdivide) flags |= MemoryImage::TEXTURE_MINSUBDIVIDE;
    image->SetTextureFlags(flags);
    if (res.mAnimInfo.mType != CelAnimationNone) image->SetAnimation(&res.mAnimInfo);
    image->mNumRows = res.mRows;
    image->mNumCols = res.mCols;
    // The bits are dropped last, after the palette and flags are set.
    if (purge) image->PurgeBits();

    // Another loader may have finished the same entry meanwhile; then this
    // copy goes (after the lock is released).
    Lock lock(mLock);
    if (!res.mImage) res.mImage = std::move(image);
    return true;
}

// Freed ids are handed out again before new ones are counted up.
int ResourceManager::AllocateSoundId() {
    Lock lock(mLock);
    if (!mFreeSoundIds.empty()) {
        const int id = *mFreeSoundIds.begin();
        mFreeSoundIds.erase(mFreeSoundIds.begin());
        return id;
    }
    return mNextSoundId++;
}

void ResourceManager::ReleaseSoundId(int id) {
    Lock lock(mLock);
    mFreeSoundIds.insert(id);
}

// A volume below 0 is passed to the host as 1.0.
bool ResourceManager::LoadSoundEntry(SoundRes& res) {
    const int id = AllocateSoundId();
    // FreeSound runs on a failed load too, and the id goes back to the free set.
    if (!mHost->LoadSound(id, res.mPath)) {
        mHost->FreeSound(id);
        ReleaseSoundId(id);
        return RecordError("Failed to load sound: " + res.mPath);
    }
    // Both are set every time: a reused id must not keep the settings of the
    // sound that had it before.
    mHost->SetSoundDefaults(id, res.mVolume >= 0 ? res.mVolume : 1.0, res.mPanning);
    {
        Lock lock(mLock);
        // A negative id means the sound is not loaded yet. Otherwise another loader got there
        // first, and this copy is freed below.
        if (res.mSoundId < 0) {
            res.mSoundId = id;
            return true;
        }
    }
    mHost->FreeSound(id);
    ReleaseSoundId(id);
    return true;
}

bool ResourceManager::LoadFontEntry(FontRes& res) {
    // Declared before the font, so that a font that is not kept goes first.
    std::shared_ptr<MemoryImage> picture;
    std::unique_ptr<ImageFont> font;
    // There are three sources. An 'image' attribute makes a font drawn from that picture. A path
    // '!ref:Name' duplicates the already loaded font with id Name, looked up as written without
    // the id prefix. Any other path is opened through the host.
    if (Has(res.mXMLAttributes, "image")) {
        std::unique_ptr<MemoryImage> loaded = mHost->LoadImage(res.mImagePath);
        if (!loaded) return RecordError("Failed to load image: " + res.mImagePath);
        picture = std::move(loaded);
        font = std::make_unique<ImageFont>(picture.get(), res.mPath);
    } else if (res.mPath.compare(0, 5, "!ref:") == 0) {
        const std::string refId = res.mPath.substr(5);
        std::shared_ptr<ImageFont> source;
        {
            Lock lock(mLock);
            auto it = mFontMap.find(refId);
            if (it != mFontMap.end()) {
                source = it->second->mFont;
                // The copy draws from the same picture: it keeps it alive even
                // when the font it was made from is freed.
                picture = it->second->mImage;
            }
        }
        // The referenced font must be declared and already loaded when this one loads.
        if (!source) return RecordError("Ref font not found: " + refId);
        font.reset(static_cast<ImageFont*>(source->Duplicate()));
    } else {
        font = std::make_unique<ImageFont>(mHost, res.mPath);
    }
    if (!font->IsLoaded()) return RecordError("Failed to load font: " + res.mPath);

    // Tags are split on commas and whitespace, and empty pieces are skipped: 'bold, big' adds
    // 'bold' and 'big'.
    static const char kSeparators[] = ", \t\r\n";
    size_t pos = 0;
    while ((pos = res.mTags.find_first_not_of(kSeparators, pos)) != std::string::npos) {
        const size_t end = res.mTags.find_first_of(kSeparators, pos);
        font->AddTag(res.mTags.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
    // Prepared here, so that the main thread's first draw changes nothing.
    font->EnsurePrepared();

    Lock lock(mLock);
    if (!res.mFont) {
        // Picture and font are set together, so a kept font always comes with the picture it draws
        // from.
        res.mImage = std::move(picture);
        res.mFont = std::move(font);
    }
    return true;
}

// --- counting, freeing, look-ups ---

int ResourceManager::CountResources(const std::string& group) const {
    Lock lock(mLock);
    // With no group, every declaration counts, '!program' ones included; with a group, those are
    // left out. Loaded entries count either way.
    if (group.empty()) return int(mImageMap.size() + mSoundMap.size() + mFontMap.size());
    int count = 0;
    auto countIn = [&](const auto& map) {
        for (const auto& entry : map)
            if (entry.second->mResGroup == group && !entry.second->mFromProgram) ++count;
    };
    countIn(mImageMap);
    countIn(mSoundMap);
    countIn(mFontMap);
    return count;
}

void ResourceManager::FreeGroup(const std::string& group) {
    // The objects leave the tables under the lock and are deleted after it:
    // deleting an image takes the display's lock, which a thread holding it
    // may want to combine with a look-up here.
    std::vector<std::unique_ptr<MemoryImage>> images;
    std::vector<std::shared_ptr<ImageFont>> fonts;
    std::vector<std::shared_ptr<MemoryImage>> fontPictures;
    std::vector<int> soundIds;
    {
        Lock lock(mLock);
        // An empty group frees every group. The declarations stay and only their loaded objects
        // go, so the entries can be loaded again.
        auto inGroup = [&](const BaseRes& res) { return group.empty() || res.mResGroup == group; };
        for (auto& entry : mImageMap)
            if (inGroup(*entry.second) && entry.second->mImage) images.push_back(std::move(entry.second->mImage));
        for (auto& entry : mSoundMap)
            if (inGroup(*entry.second) && entry.second->mSoundId >= 0) {
                soundIds.push_back(entry.second->mSoundId);
                // Sounds are cleared in the table under the lock, and their ids are collected for
                // release after it.
                entry.second->DeleteResource();
            }
        for (auto& entry : mFontMap)
            if (inGroup(*entry.second)) {
                if (entry.second->mFont) fonts.push_back(std::move(entry.second->mFont));
                if (entry.second->mImage) fontPictures.push_back(std::move(entry.second->mImage));
            }
    }
    // Fonts are freed before pictures, since an image font draws from its picture.
    fonts.clear();
    fontPictures.clear();
    images.clear();
    // An id becomes free only once its sound has left the sound manager.
    for (int id : soundIds) {
        mHost->FreeSound(id);
        ReleaseSoundId(id);
    }
}

// Returns a raw pointer into the table, or null when the id is undeclared or not loaded. Once
// FreeGroup frees that entry, the pointer no longer points at a live image.
MemoryImage* ResourceManager::GetImage(const std::string& id) const {
    Lock lock(mLock);
    auto it = mImageMap.find(id);
    return it == mImageMap.end() ? nullptr : it->second->mImage.get();
}

// Hands out the stored id, or -1 for an undeclared id.
int ResourceManager::GetSound(const std::string& id) const {
    Lock lock(mLock);
    auto it = mSoundMap.find(id);
    return it == mSoundMap.end() ? -1 : it->second->mSoundId;
}

ImageFont* ResourceManager::GetFont(const std::string& id) const {
    Lock lock(mLock);
    auto it = mFontMap.find(id);
    return it == mFontMap.end() ? nullptr : it->second->mFont.get();
}

// The Require forms throw ResourceManagerException instead of returning null or a negative id.
MemoryImage* ResourceManager::RequireImage(const std::string& id) {
    if (MemoryImage* image = GetImage(id)) return image;
    throw ResourceManagerException("Image resource not found: " + id);
}

int ResourceManager::RequireSound(const std::string& id) {
    const int sound = GetSound(id);
    if (sound >= 0) return sound;
    throw ResourceManagerException("Sound resource not found: " + id);
}

ImageFont* ResourceManager::RequireFont(const std::string& id) {
    if (ImageFont* font = GetFont(id)) return font;
    throw ResourceManagerException("Font resource not found: " + id);
}

// Declarations are returned whether or not they are loaded.
const ResourceManager::ImageRes* ResourceManager::FindImageRes(const std::string& id) const {
    Lock lock(mLock);
    auto it = mImageMap.find(id);
    return it == mImageMap.end() ? nullptr : it->second.get();
}

const ResourceManager::SoundRes* ResourceManager::FindSoundRes(const std::string& id) const {
    Lock lock(mLock);
    auto it = mSoundMap.find(id);
    return it == mSoundMap.end() ? nullptr : it->second.get();
}

const ResourceManager::FontRes* ResourceManager::FindFontRes(const std::string& id) const {
    Lock lock(mLock);
    auto it = mFontMap.find(id);
    return it == mFontMap.end() ? nullptr : it->second.get();
}

}  // namespace Brisk
