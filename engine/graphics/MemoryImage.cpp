/*
 * Keeps one picture in whichever forms drawing needs and rebuilds the others from whatever form is
 * left. The forms are 32-bit words, a 256-entry colour table with one index byte per pixel,
 * premultiplied words in the display layout and their 16-bit colour part, run-length maps of alpha
 * and of additive colour, and scaled colours. PixelData is the way back to 32-bit words from any
 * other form. BitsChanged drops every derived form and marks the alpha flags for CheckAlpha to
 * rescan. The image joins any registry when made or copied and leaves it when deleted.
 */
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/PixelBlend.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Brisk {

namespace {

size_t PixelCount(const Image& image) { return size_t(image.mWidth) * size_t(image.mHeight); }

std::unique_ptr<uint32_t[]> AllocateBits(size_t count) {
    // One word past the last pixel holds kSentinel, and copies keep that extra word.
    std::unique_ptr<uint32_t[]> bits(new uint32_t[count + 1]);
    bits[count] = MemoryImage::kSentinel;
    return bits;
}

template <typename T>
std::unique_ptr<T[]> Duplicate(const std::unique_ptr<T[]>& from, size_t count) {
    // A null source gives null. `count` must include any extra word the source carries.
    if (!from) return nullptr;
    std::unique_ptr<T[]> copy(new T[count]);
    std::memcpy(copy.get(), from.get(), count * sizeof(T));
    return copy;
}

// Premultiplies one pixel into the display layout, keeping its alpha byte on top.
inline uint32_t ToNative(uint32_t p, const PixelFormat& f) {
    const uint32_t a = p >> 24;
    auto channel = [&](uint32_t c, const PixelFormat::Channel& ch) -> uint32_t {
        // Alpha 255 leaves a channel whole, 127 halves it (200 gives 100) and 0 clears it. The
        // result is then cut or widened to the channel's bit count, so red 200 at full alpha
        // becomes 25 in a five-bit channel.
        const uint32_t pre = c * (a + 1) / 256;
        const uint32_t reduced = ch.bits >= 8 ? pre << (ch.bits - 8) : pre >> (8 - ch.bits);
        return (reduced << ch.shift) & ch.mask;
    };
    return (p & 0xFF000000u) | channel((p >> 16) & 0xFF, f.red) | channel((p >> 8) & 0xFF, f.green) |
           channel(p & 0xFF, f.blue);
}

// The inverse of ToNative, up to the low bits the layout dropped.
inline uint32_t FromNative(uint32_t w, const PixelFormat& f) {
    const uint32_t a = w >> 24;
    auto channel = [&](const PixelFormat::Channel& ch) -> uint32_t {
        // Divides the premultiplication back out and keeps the channel's bits, then moves the
        // channel's top bit to bit 7. A five-bit red of 25 at full alpha returns as 200.
        uint64_t v = (uint64_t(w & ch.mask) * 256) / (a + 1);
        v &= ch.mask;
        const int down = ch.shift + ch.bits - 8;
        return uint32_t(down >= 0 ? v >> down : v << -down) & 0xFF;
    };
    return (a << 24) | (channel(f.red) << 16) | (channel(f.green) << 8) | channel(f.blue);
}

// One byte per pixel: the number of pixels from it to the end of its run of
// equal class within the row, capped at 255.
template <typename ClassOf>
void BuildRunLengths(uint8_t* out, int width, int height, ClassOf classOf) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out + size_t(y) * size_t(width);
        int runLength = 0;
        int runClass = -1;
        // Walking each row from the right makes each byte count the pixels ahead of it. Classes 0
        // 0 1 give 2 1 1, and a run never crosses into the next row.
        for (int x = width - 1; x >= 0; --x) {
            const int c = classOf(size_t(y) * size_t(width) + size_t(x));
            if (c == runClass) {
                ++runLength;
            } else {
                runClass = c;
                runLength = 1;
            }
            row[x] = uint8_t(std::min(runLength, 255));
        }
    }
}

inline int AlphaClass(uint32_t p) {
    const uint32_t a = p >> 24;
    // Class 0 is fully transparent, 1 is fully opaque and 2 is partial.
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

}  // namespace

// Joins the application's registry as it is at this moment. With none, the image stays
// unregistered.
MemoryImage::MemoryImage() : MemoryImage(AppImageRegistry()) {}

MemoryImage::MemoryImage(ImageRegistry* registry) : mApp(registry) {
    if (mApp) mApp->RegisterImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      mBitsChangedCount(other.mBitsChangedCount),
      mD3DFlags(other.mD3DFlags),
      mForcedMode(other.mForcedMode),
      mHasTrans(other.mHasTrans),
      mHasAlpha(other.mHasAlpha),
      mIsVolatile(other.mIsVolatile),
      mPurgeBits(other.mPurgeBits),
      mWantPal(other.mWantPal),
      mBitsChangedFlag(other.mBitsChangedFlag),
      mApp(other.mApp) {
    MemoryImage& source = const_cast<MemoryImage&>(other);
    const size_t count = PixelCount(other);
    // The source may hold only its display-layout form or its 3D texture data, and PixelData
    // rebuilds 32-bit words from there.
    if (!source.mBits && !source.mColorTable) {
        // Made for the copy only: the source keeps its storage form.
        source.PixelData();
        mBits = Duplicate(source.mBits, count + 1);
        source.mBits.reset();
    } else {
        mBits = Duplicate(source.mBits, count + 1);
    }
    mColorTable = Duplicate(other.mColorTable, 256);
    mColorIndices = Duplicate(other.mColorIndices, count);
    // A table image's display-layout form has one word per table entry. Any other has one word per
    // pixel plus the extra word.
    mNativeAlphaData = Duplicate(other.mNativeAlphaData, other.mColorTable ? 256 : count + 1);
    mNativeAlphaFormat = other.mNativeAlphaFormat;
    mRLAlphaData = Duplicate(other.mRLAlphaData, count + 1);
    mRLAdditiveData = Duplicate(other.mRLAdditiveData, count + 1);
    mRLAdditiveFormat = other.mRLAdditiveFormat;
    if (mApp) mApp->RegisterImage(this);
}

MemoryImage::~MemoryImage() {
    if (mApp) mApp->UnregisterImage(this);
    // Pieces the registry did not drop (no registry, or one whose display is
    // not the 3D side that made them) go back to their maker.
    if (mD3DData && mTextureOwner) mTextureOwner->ForgetImageTexture(this);
}

bool MemoryImage::CheckSize(int width, int height, bool allowEmpty, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    // Example: 0 x 0 passes only with `allowEmpty`, and 0 x 5 always fails as empty. The 64-bit
    // product keeps huge sides from overflowing. `error` is written only on failure.
    if (width < 0 || height < 0) return fail("Invalid image size " + size + ": negative");
    if (width == 0 || height == 0) {
        if (allowEmpty && width == 0 && height == 0) return true;
        return fail("Invalid image size " + size + ": empty");
    }
    if (width > kMaxSide || height > kMaxSide || int64_t(width) * int64_t(height) > kMaxPixels)
        return fail("Invalid image size " + size + ": too large");
    return true;
}

PixelFormat MemoryImage::DisplayFormat() const {
    return mApp ? mApp->GetDisplayFormat() : PixelFormat::X8R8G8B8();
}

PixelFormatCode MemoryImage::GetPixelFormatCode() const {
    return (mForcedMode && !mHasAlpha && !mHasTrans) ? PixelFormatCode888 : PixelFormatCode8888;
}

void MemoryImage::FreePixelForms() {
    // After this the image has no picture, and PixelData would build one from the 3D texture or
    // from zeros.
    mBits.reset();
    mColorIndices.reset();
    mColorTable.reset();
    DropNativeData();
    mRLAlphaData.reset();
    mRLAdditiveData.reset();
    mAddScaledData.reset();
}

uint32_t* MemoryImage::GetNativeAlphaData(const PixelFormat& format) {
    if (mNativeAlphaData && mNativeAlphaFormat == format) return mNativeAlphaData.get();
    CheckAlpha();
    if (mNativeAlphaData) {
        // Built for another display layout: bring the 32-bit form back with the
        // layout it was made for before converting to the new one.
        if (!mBits && !mColorTable) PixelData();
        DropNativeData();
        mRLAdditiveData.reset();
    }
    // A table image converts only its 256 entries, and drawing reaches them through the index
    // bytes.
    if (mColorTable) {
        mNativeAlphaData.reset(new uint32_t[256]);
        for (int i = 0; i < 256; ++i) mNativeAlphaData[size_t(i)] = ToNative(mColorTable[size_t(i)], format);
    } else {
        const uint32_t* bits = PixelData();
        const size_t count = PixelCount(*this);
        mNativeAlphaData.reset(new uint32_t[count + 1]);
        mNativeAlphaData[count] = 0;
        for (size_t i = 0; i < count; ++i) mNativeAlphaData[i] = ToNative(bits[i], format);
    }
    mNativeAlphaFormat = format;
    return mNativeAlphaData.get();
}

void MemoryImage::DropNativeData() {
    mNativeAlphaData.reset();
    mNative16Data.reset();
}

const uint16_t* MemoryImage::GetNative16Data(const PixelFormat& format) {
    // There is no 16-bit form for table images or for layouts whose colour bits reach past the low
    // 16.
    if (mColorTable || (format.red.mask | format.green.mask | format.blue.mask) > 0xFFFFu) return nullptr;
    // The cache holds only while the display-layout form it came from is for the same layout.
    if (mNative16Data && mNativeAlphaData && mNativeAlphaFormat == format) return mNative16Data.get();
    const uint32_t* native = GetNativeAlphaData(format);
    if (!native || mColorTable) return nullptr;
    const uint32_t rgb = format.red.mask | format.green.mask | format.blue.mask;
    const size_t count = PixelCount(*this);
    mNative16Data.reset(new uint16_t[count]);
    for (size_t i = 0; i < count; ++i) mNative16Data[i] = uint16_t(native[i] & rgb);
    return mNative16Data.get();
}

uint8_t* MemoryImage::GetRLAlphaData() {
    // Cached until BitsChanged drops it, since the alpha classes do not depend on the display
    // layout.
    if (mRLAlphaData) return mRLAlphaData.get();
    CheckAlpha();
    const size_t count = PixelCount(*this);
    mRLAlphaData.reset(new uint8_t[count + 1]);
    mRLAlphaData[count] = 0;
    if (mColorTable) {
        const uint32_t* table = mColorTable.get();
        const uint8_t* idx = mColorIndices.get();
        BuildRunLengths(mRLAlphaData.get(), mWidth, mHeight, [&](size_t i) { return AlphaClass(table[idx[i]]); });
    } else {
        // After a purge only the display-layout form may remain. It keeps the alpha byte on top,
        // so its classes match those of the 32-bit words.
        const uint32_t* src = (mNativeAlphaData && !mBits) ? mNativeAlphaData.get() : PixelData();
        BuildRunLengths(mRLAlphaData.get(), mWidth, mHeight, [&](size_t i) { return AlphaClass(src[i]); });
    }
    return mRLAlphaData.get();
}

const uint32_t* MemoryImage::GetAddScaledData() {
    if (mAddScaledData) return mAddScaledData.get();
    if (mColorTable) return nullptr;
    const uint32_t* bits = PixelData();
    const size_t count = PixelCount(*this);
    mAddScaledData.reset(new uint32_t[count + 1]);
    mAddScaledData[count] = 0;
    for (size_t i = 0; i < count; i += size_t(mWidth))
        blend::ScaledColourRow(mAddScaledData.get() + i, bits + i, mWidth);
    return mAddScaledData.get();
}

uint8_t* MemoryImage::GetRLAdditiveData(const PixelFormat& format) {
    // Built from the display-layout form, so both that form and this map must be for `format`.
    if (mRLAdditiveData && mRLAdditiveFormat == format && mNativeAlphaFormat == format)
        return mRLAdditiveData.get();
    const uint32_t* native = GetNativeAlphaData(format);
    const size_t count = PixelCount(*this);
    mRLAdditiveData.reset(new uint8_t[count + 1]);
    mRLAdditiveData[count] = 0;
    // Class 1 where the low 24 bits of the display-layout word are nonzero, 0 where they are all
    // zero. Table images look their words up through the index bytes.
    if (mColorTable) {
        const uint8_t* idx = mColorIndices.get();
        BuildRunLengths(mRLAdditiveData.get(), mWidth, mHeight,
                        [&](size_t i) { return (native[idx[i]] & 0xFFFFFF) != 0 ? 1 : 0; });
    } else {
        BuildRunLengths(mRLAdditiveData.get(), mWidth, mHeight,
                        [&](size_t i) { return (native[i] & 0xFFFFFF) != 0 ? 1 : 0; });
    }
    mRLAdditiveFormat = format;
    return mRLAdditiveData.get();
}

void MemoryImage::PurgeBits() {
    // Recorded so that ApplyDeferredChanges purges again after the display is rebuilt.
    mPurgeBits = true;
    // Under 3D acceleration nothing is dropped until texture data exists. In software the
    // display-layout form is built first, so the picture survives there, and a picture with
    // neither words nor indices is left alone.
    if (mApp && mApp->Is3DAccelerated()) {
        if (!mD3DData) return;
    } else {
        if (!mBits && !mColorIndices) return;
        GetNativeAlphaData(DisplayFormat());
    }
    mBits.reset();
    // Without texture data a table image keeps its table and indices, because its display-layout
    // form covers only the 256 entries.
    if (mD3DData) {
        mColorIndices.reset();
        mColorTable.reset();
    }
}

void MemoryImage::DeleteSoftwareCaches() {
    // After a purge the display-layout form may be the only copy, so 32-bit words are rebuilt from
    // it before it is dropped.
    if (!mBits && !mColorIndices) PixelData();
    DropNativeData();
    mRLAdditiveData.reset();
    mRLAlphaData.reset();
    mAddScaledData.reset();
}

void MemoryImage::DeleteTextureData() {
    if (mApp) mApp->DropImageTexture(this);
}

void MemoryImage::DeleteAllCaches() {
    DeleteSoftwareCaches();
    DeleteTextureData();
}

void MemoryImage::ApplyDeferredChanges() {
    // Each step repeats only what was asked for before: Palettize sets mWantPal on success, and
    // PurgeBits sets mPurgeBits.
    if (mWantPal) Palettize();
    if (mPurgeBits) PurgeBits();
}

void MemoryImage::BitsChanged() {
    // The count grows with every change, and the flag makes the next CheckAlpha rescan. The 32-bit
    // words, the colour table and the indices stay; everything derived from them goes.
    ++mBitsChangedCount;
    mBitsChangedFlag = true;
    DropNativeData();
    mRLAlphaData.reset();
    mRLAdditiveData.reset();
    mAddScaledData.reset();
}

void MemoryImage::CheckAlpha() {
    // Forced flags are never rescanned, and neither are unchanged pictures.
    if (!mBitsChangedFlag || mForcedMode) return;
    mHasAlpha = false;
    auto scan = [&](const uint32_t* p, size_t n) {
        bool trans = false;
        bool partial = false;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = p[i] >> 24;
            trans |= (a == 0);
            partial |= (a != 0 && a != 255);
        }
        mHasTrans = trans;
        mHasAlpha = partial;
    };
    // A table image scans all 256 entries, used or not. With no words and no table, the image
    // counts as transparent with no partial alpha.
    if (mBits)
        scan(mBits.get(), PixelCount(*this));
    else if (mColorTable)
        scan(mColorTable.get(), 256);
    else
        mHasTrans = true;
    mBitsChangedFlag = false;
}

void MemoryImage::DeleteFormatCaches() {
    // Unlike DeleteSoftwareCaches, this keeps the alpha run lengths and the scaled form, since
    // neither depends on the display layout.
    if (!mBits && !mColorIndices) PixelData();
    DropNativeData();
    mRLAdditiveData.reset();
}

void MemoryImage::Clear() {
    // Any other form is first turned into 32-bit words, so a table image loses its table. Every
    // pixel then becomes 0, transparent black.
    uint32_t* bits = PixelData();
    std::fill(bits, bits + PixelCount(*this), 0u);
    BitsChanged();
}

bool MemoryImage::TakeNewPicture(bool hasData, int width, int height, const char* dataName) {
    // On failure the old picture stays and mErrorText says why. On success every old form goes
    // before the size changes.
    if (!CheckSize(width, height, false, &mErrorText)) return false;
    if (!hasData) {
        mErrorText = std::string("No ") + dataName + " given for an image of " + std::to_string(width) + " x " +
                     std::to_string(height);
        return false;
    }
    mErrorText.clear();
    FreePixelForms();
    mWidth = width;
    mHeight = height;
    return true;
}

bool MemoryImage::SetBits(const uint32_t* bits, int width, int height) {
    if (!TakeNewPicture(bits != nullptr, width, height, "pixels")) return false;
    const size_t count = PixelCount(*this);
    mBits = AllocateBits(count);
    // The caller's pixels are copied, and the image does not keep the pointer.
    std::memcpy(mBits.get(), bits, count * sizeof(uint32_t));
    BitsChanged();
    // Calling CheckAlpha right after BitsChanged sets the alpha flags from the new pixels, unless
    // they are forced.
    CheckAlpha();
    return true;
}

bool MemoryImage::SetIndexedBits(const uint8_t* indices, const uint32_t* table, int width, int height) {
    if (!TakeNewPicture(indices && table, width, height, "colour indices")) return false;
    const size_t count = PixelCount(*this);
    mColorIndices = std::make_unique<uint8_t[]>(count);
    std::memcpy(mColorIndices.get(), indices, count);
    mColorTable = std::make_unique<uint32_t[]>(256);
    // Exactly 256 entries are read from `table`, however many of them the indices use.
    std::memcpy(mColorTable.get(), table, 256 * sizeof(uint32_t));
    BitsChanged();
    CheckAlpha();
    return true;
}

bool MemoryImage::Create(int width, int height) {
    if (!CheckSize(width, height, true, &mErrorText)) return false;
    mErrorText.clear();
    // Every form of the old picture goes, the colour indices and the caches
    // too: they belong to the old size, and the new picture starts blank.
    FreePixelForms();
    mWidth = width;
    mHeight = height;
    // Both flags start set until CheckAlpha rescans.
    mHasTrans = true;
    mHasAlpha = true;
    BitsChanged();
    return true;
}

uint32_t* MemoryImage::PixelData() {
    // Other sources are tried in order: the colour table, the display-layout form, the registry's
    // 3D texture, and otherwise zeros.
    if (mBits) return mBits.get();
    const size_t count = PixelCount(*this);
    mBits = AllocateBits(count);
    uint32_t* bits = mBits.get();
    if (mColorTable) {
        const uint32_t* table = mColorTable.get();
        const uint8_t* idx = mColorIndices.get();
        for (size_t i = 0; i < count; ++i) bits[i] = table[idx[i]];
        // A table image turns into a 32-bit one. Its table, indices and 256-entry display-layout
        // form go, the last because it no longer matches the storage.
        mColorIndices.reset();
        mColorTable.reset();
        DropNativeData();
    } else if (mNativeAlphaData) {
        const uint32_t* native = mNativeAlphaData.get();
        const PixelFormat format = mNativeAlphaFormat;
        // The display-layout form stays. The rebuilt words are exact only where the layout kept
        // all eight bits of a channel.
        for (size_t i = 0; i < count; ++i) bits[i] = FromNative(native[i], format);
    } else if (!(mD3DData && mApp && mApp->ReadTextureBits(this, bits))) {
        std::fill(bits, bits + count, 0u);
    }
    return bits;
}

void MemoryImage::SetForcedAlpha(bool hasTrans, bool hasAlpha) {
    mForcedMode = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile) { mIsVolatile = isVolatile; }

bool MemoryImage::Palettize() {
    CheckAlpha();
    if (mColorTable) return true;
    const uint32_t* bits = PixelData();
    const size_t count = PixelCount(*this);
    if (!bits || count == 0) {
        mWantPal = false;
        return false;
    }
    std::unique_ptr<uint8_t[]> indices(new uint8_t[count]);
    std::unique_ptr<uint32_t[]> table(new uint32_t[256]());

    // Distinct words found so far, sorted by value, each with its table index
    // (given in order of first appearance).
    std::vector<std::pair<uint32_t, uint8_t>> known;
    known.reserve(256);
    uint32_t lastWord = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t word = bits[i];
        if (haveLast && word == lastWord) {
            indices[i] = lastIndex;
            continue;
        }
        auto it = std::lower_bound(known.begin(), known.end(), word,
                                   [](const std::pair<uint32_t, uint8_t>& e, uint32_t w) { return e.first < w; });
        uint8_t index;
        if (it != known.end() && it->first == word) {
            index = it->second;
        } else {
            // A 257th distinct word ends the attempt. The image stays 32-bit and mWantPal is
            // cleared, so a display rebuild does not retry.
            if (known.size() == 256) {
                mWantPal = false;
                return false;
            }
            // Indices follow first appearance, so pixels A B A C get 0 1 0 2. Table entries that
            // no word uses stay zero.
            index = uint8_t(known.size());
            table[index] = word;
            known.insert(it, {word, index});
        }
        indices[i] = index;
        lastWord = word;
        lastIndex = index;
        haveLast = true;
    }
    mColorIndices = std::move(indices);
    mColorTable = std::move(table);
    mBits.reset();
    DropNativeData();
    // Remembered so that a display rebuild palettizes again.
    mWantPal = true;
    return true;
}

}  // namespace Brisk
