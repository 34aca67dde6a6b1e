#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/CelAnimation.h"
#include "engine/graphics/FontData.h"

namespace Brisk {

class ImageFont;
class ImageRegistry;
class MemoryImage;
class XMLElement;
class XMLParser;

// What the resource manager needs of the application: new display images,
// the 3D mode (for "nobits3d" / "nobits2d"), the program's sound manager,
// whole pictures loaded as display images for font pictures, and the box that
// shows font descriptor errors. The defaults work without an application:
// memory images registered with the given image registry (the application's
// when none is given), the registry's 3D answer, no sounds (every sound load
// fails), and descriptor errors shown in a "FATAL ERROR" message box. The
// application overrides what its display and its sound manager do.
//
// Resources are loaded on the loading thread: every operation here may be
// called from it.
class ResourceHost : public FontImageLoader {
public:
    explicit ResourceHost(ImageRegistry* registry = nullptr);
    ~ResourceHost() override;

    // A new, empty image on the display.
    virtual std::unique_ptr<MemoryImage> CreateImage();
    virtual bool Is3DAccelerated() const;

    // --- the program's sound manager ---
    // Loads the sound file (its name without the extension) into the id; false
    // when it cannot be loaded. Default: no sound manager, every load fails.
    virtual bool LoadSound(int id, const std::string& fileName);
    virtual void FreeSound(int id);
    // The id's default volume and pan, set again with every load.
    virtual void SetSoundDefaults(int id, double volume, int pan);

    // An image without partial alpha that the manifest asks to keep in a
    // display surface ("ddsurface"); its memory pixels are purged after
    // loading either way. True when the image now lives in a surface.
    // Default: no surfaces, false.
    virtual bool UseSurface(MemoryImage& image);
    // True for an image that already has a display surface: the manager then
    // only marks it to be reduced to a colour table when its pixels are next
    // made (after every display rebuild). Default (and for images without a
    // surface): false, and the image is reduced at once.
    virtual bool PalettizeLater(MemoryImage& image);

    // --- FontImageLoader ---
    // The picture at the path (alpha companion search on) as a display image.
    std::unique_ptr<MemoryImage> LoadImage(const std::string& path) override;
    void ShowFatalError(const std::string& text) override;

private:
    ImageRegistry* mRegistry;  // null: the current registry when an image is made
};

// Thrown by the Require look-ups; what() is the manager's message for the miss.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : mText(std::move(text)) {}
    const char* what() const noexcept override { return mText.c_str(); }
    const std::string& Text() const { return mText; }

private:
    std::string mText;
};

// Images, sounds and fonts by string id, declared in resource manifests
// ("properties\resources.xml": a "ResourceManifest" of "Resources" groups
// holding "Image", "Sound", "Font" and "SetDefaults" entries) and loaded by
// group: all at once (LoadResources), or one at a time on the loading thread
// (BeginGroupLoad, then LoadOneResource per step, counted against
// CountResources). A group is freed with FreeGroup and may be loaded again.
//
// Within a group, images load first, then sounds, then fonts, each kind in
// byte order of its ids.
//
// Failures are kept as text: only the first one since the last LoadResources
// counts (ErrorText), and loading stops at it.
//
// Threads: one lock guards the tables, the load position and the error. The
// loading thread fills a group while the main thread looks ids up; pictures,
// sounds and fonts are decoded outside the lock, so look-ups never wait for a
// file. Objects handed out stay valid until their group is freed.
class ResourceManager {
public:
    // The common part of a declared resource. The id is the key it is stored under.
    class BaseRes {
    public:
        virtual ~BaseRes();
        // Drops the loaded object; the declaration stays.
        virtual void DeleteResource() = 0;
        virtual bool IsLoaded() const = 0;

        std::string mResGroup;
        // The file to load, combined with the default path.
        std::string mPath;
        // Every attribute of the manifest element.
        std::map<std::string, std::string> mXMLAttributes;
        // Path "!program": declared, never loaded and not counted.
        bool mFromProgram = false;
    };

    class ImageRes : public BaseRes {
    public:
        void DeleteResource() override;
        bool IsLoaded() const override { return mImage != nullptr; }

        std::unique_ptr<MemoryImage> mImage;
        std::string mAlphaImage;      // default path + "alphaimage"
        std::string mAlphaGridImage;  // default path + "alphagrid"
        bool mAlphaCompanion = true;  // search for an alpha companion file ("noalpha" clears it)
        bool mPalletize = true;       // "nopal" clears it
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mMinSubdivide = false;
        bool mDDSurface = false;
        bool mNoBits = false;
        bool mNoBits2D = false;
        bool mNoBits3D = false;
        int mRows = 1;
        int mCols = 1;
        // Type none unless the manifest names one; then set up for the grid.
        CelAnimation mAnimInfo;
    };

    class SoundRes : public BaseRes {
    public:
        void DeleteResource() override { mSoundId = -1; }
        bool IsLoaded() const override { return mSoundId >= 0; }

        int mSoundId = -1;
        double mVolume = -1.0;  // below 0: not given
        int mPanning = 0;
    };

    class FontRes : public BaseRes {
    public:
        ~FontRes() override;
        void DeleteResource() override;
        bool IsLoaded() const override { return mFont != nullptr; }

        // The separate font picture ("image"), shared with fonts made from
        // this one by "!ref:". Declared before the font, so that the font goes first.
        std::shared_ptr<MemoryImage> mImage;
        // Shared so that a "!ref:" copy can be made from it outside the lock.
        std::shared_ptr<ImageFont> mFont;
        std::string mImagePath;  // "image" as written
        std::string mTags;       // "tags", at most kMaxTagsLength characters
    };

    static constexpr size_t kMaxTagsLength = 1023;

    // `host` gives images, the 3D mode, sounds and font pictures; null uses a
    // default host (memory images, no sound manager). Not owned.
    explicit ResourceManager(ResourceHost* host = nullptr);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Declares the resources of one manifest; true when reading it recorded
    // no error. An error recorded earlier does not stop or fail the read.
    bool ParseResourcesFile(const std::string& fileName);

    // Clears the error, then loads every resource of the group that is not
    // loaded yet (empty name: every group). True when no error was recorded.
    // Uses its own load position: it does not disturb a loading thread.
    virtual bool LoadResources(const std::string& group);
    // Starts one-at-a-time loading of a group (empty name: every group).
    virtual void BeginGroupLoad(const std::string& group);
    // Loads the next resource of the group begun; false when none remains,
    // when loading failed, or when an error is already recorded.
    bool LoadOneResource();
    // The group's resources not made by the program; with an empty name, every
    // declared resource.
    int CountResources(const std::string& group) const;
    // Drops the loaded objects of the group (empty name: of every group); the
    // group's sounds leave the sound manager and their ids become free again.
    void FreeGroup(const std::string& group);

    // Null (-1) for undeclared and not yet loaded ids alike.
    MemoryImage* GetImage(const std::string& id) const;
    int GetSound(const std::string& id) const;
    ImageFont* GetFont(const std::string& id) const;

    // The loaded object, else ResourceManagerException with "Image resource
    // not found: <id>" (and so on). A miss is not recorded as an error, so it
    // neither hides nor stops a load.
    virtual MemoryImage* RequireImage(const std::string& id);
    virtual int RequireSound(const std::string& id);
    virtual ImageFont* RequireFont(const std::string& id);

    // The first error since the last LoadResources; empty when none.
    std::string ErrorText() const;
    bool HadError() const;

    // The settings of the last SetDefaults.
    std::string GetDefaultPath() const;
    std::string GetDefaultIdPrefix() const;
    // Declaration of an id, for tools and tests; null when undeclared. The
    // record lives as long as the manager.
    const ImageRes* FindImageRes(const std::string& id) const;
    const SoundRes* FindSoundRes(const std::string& id) const;
    const FontRes* FindFontRes(const std::string& id) const;

protected:
    // Load one declared resource; false after recording why.
    virtual bool LoadImageEntry(ImageRes& res);
    virtual bool LoadFontEntry(FontRes& res);
    bool LoadSoundEntry(SoundRes& res);

    // Keeps the first error since the last LoadResources; adds the manifest's
    // line and file while one is read, and stores the text alone otherwise.
    // Always false.
    bool RecordError(const std::string& text);

private:
    using ImageMap = std::map<std::string, std::unique_ptr<ImageRes>>;
    using SoundMap = std::map<std::string, std::unique_ptr<SoundRes>>;
    using FontMap = std::map<std::string, std::unique_ptr<FontRes>>;

    // Where one-at-a-time loading of a group stands. Map iterators stay valid
    // because declarations are never removed while the manager lives.
    struct LoadCursor {
        std::string group;
        ImageMap::iterator image;
        SoundMap::iterator sound;
        FontMap::iterator font;
    };

    void ResetCursor(LoadCursor& cursor, const std::string& group);
    bool LoadNext(LoadCursor& cursor);
    template <typename Map>
    typename Map::mapped_type::element_type* NextToLoad(Map& map, typename Map::iterator& pos,
                                                         const std::string& group);

    // Manifest reading.
    bool ParseManifest();
    bool ParseGroup();
    bool ReadImageEntry(XMLElement& element);
    bool ReadSoundEntry(XMLElement& element);
    bool ReadFontEntry(XMLElement& element);
    bool ReadDefaultsEntry(XMLElement& element);
    template <typename Map>
    bool DeclareEntry(Map& map, XMLElement& element,
                      std::unique_ptr<typename Map::mapped_type::element_type> res);
    bool ParseCommonAttributes(XMLElement& element, BaseRes& res, std::string& id);
    bool ParseImageAttributes(ImageRes& res);

    int AllocateSoundId();
    void ReleaseSoundId(int id);

    mutable std::recursive_mutex mLock;
    ResourceHost* mHost;
    std::unique_ptr<ResourceHost> mOwnHost;

    ImageMap mImageMap;
    SoundMap mSoundMap;
    FontMap mFontMap;
    LoadCursor mCursor;

    // Sound ids: freed ones are taken first (lowest first), then new ones.
    int mNextSoundId = 0;
    std::set<int> mFreeSoundIds;

    // Present only while a manifest is read.
    XMLParser* mXMLParser = nullptr;
    std::string mCurrentGroup;  // group being declared
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;

    std::string mError;
    bool mHasFailed = false;
};

}  // namespace Brisk
