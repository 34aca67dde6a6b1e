// The resource manager on small manifests written into a temporary folder:
// generated PNG pictures, a WAV file loaded by a recording sound manager, and
// image fonts from a tiny descriptor and from a picture with a metrics file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/CelAnimation.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/ResourceManager.h"
#include "engine/graphics/tests/FakeImageRegistry.h"
#include "platform/DataPath.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace Brisk {
namespace {

namespace fs = std::filesystem;

// Loads "<name>.wav" when the file starts with "RIFF", like the real manager
// keeps per-id default volume and pan across loads, and notes an id handed out
// while its sound is still loaded.
class RecordingSounds {
public:
    // Counts every call, failed ones too. It loads only ids 0 to 255 whose file opens and starts
    // with the four bytes RIFF. The name comes without extension, and .wav is added.
    bool LoadSoundFile(int id, const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        ++loadCount;
        if (id < 0 || id > 255) return false;
        FILE* file = platform::OpenFile(name + ".wav", "rb");
        if (!file) return false;
        char magic[4] = {};
        const bool ok = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "RIFF", 4) == 0;
        std::fclose(file);
        if (!ok) return false;
        // insert reports false when the id is already loaded, which means the manager handed out
        // an id it had not freed.
        if (!loaded.insert(id).second) idReusedWhileLoaded = true;
        names[id] = name;
        return true;
    }
    // Unloading the id lets a later load of it pass the reuse check.
    void FreeSound(int id) {
        std::lock_guard<std::mutex> lock(mutex);
        loaded.erase(id);
    }
    // Keeps the latest defaults per id; the tests read them to see that a reused id gets fresh
    // values.
    void SetDefaults(int id, double volume, int pan) {
        std::lock_guard<std::mutex> lock(mutex);
        volumes[id] = volume;
        pans[id] = pan;
    }

    // One lock guards all members, because the loading-thread test calls in from two threads.
    std::mutex mutex;
    // Compared before and after a second load to show that nothing was loaded again.
    int loadCount = 0;
    std::set<int> loaded;
    bool idReusedWhileLoaded = false;
    std::map<int, std::string> names;
    std::map<int, double> volumes;
    std::map<int, int> pans;
};

// A host whose sounds go to the recording sound manager.
class SoundsHost : public ResourceHost {
public:
    // Passes the host's sound calls to the recording manager. The registry goes to ResourceHost
    // for the images the host makes.
    SoundsHost(RecordingSounds& sounds, ImageRegistry* registry) : ResourceHost(registry), sounds(sounds) {}
    bool LoadSound(int id, const std::string& fileName) override { return sounds.LoadSoundFile(id, fileName); }
    void FreeSound(int id) override { sounds.FreeSound(id); }
    void SetSoundDefaults(int id, double volume, int pan) override { sounds.SetDefaults(id, volume, pan); }
    RecordingSounds& sounds;
};

// The registry of live images, safe for the loading thread and the main thread.
class LockedRegistry : public FakeImageRegistry {
public:
    // Takes the lock around the base registry, because images are made on the loading thread while
    // the main thread frees another group.
    void RegisterImage(MemoryImage* image) override {
        std::lock_guard<std::mutex> lock(mutex);
        FakeImageRegistry::RegisterImage(image);
    }
    void UnregisterImage(MemoryImage* image) override {
        std::lock_guard<std::mutex> lock(mutex);
        FakeImageRegistry::UnregisterImage(image);
    }
    // Reads the live count under the same lock.
    size_t LiveCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return live.size();
    }
    std::mutex mutex;
};

// On failure the ASSERTs end only this helper, so the test goes on without the file. pixels are
// copied in row order and must hold no more than w x h words.
void WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels) {
    fs::create_directories(fs::path(path).parent_path());
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(w, h));
    std::copy(pixels.begin(), pixels.end(), image.GetBits());
    ASSERT_TRUE(ImageLib::WritePngFile(path, &image));
}

void WriteText(const std::string& path, const std::string& text) {
    // A bare name such as m.xml has no folder to create.
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
    // Binary mode writes the WAV bytes unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

// A 16-bit mono PCM WAV of a few samples.
void WriteWav(const std::string& path) {
    const int16_t samples[4] = {0, 1000, -1000, 0};
    const uint32_t dataSize = sizeof samples;
    std::string bytes = "RIFF";
    auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    // Numbers are appended in the machine's byte order. The RIFF size is 36 + 8 = 44. Then come a
    // 16-byte fmt chunk with PCM format 1, one channel, 22050 samples a second, 44100 bytes a
    // second (22050 x 2), 2-byte blocks and 16 bits, and finally the 8 data bytes.
    u32(36 + dataSize);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    bytes += "data";
    u32(dataSize);
    bytes.append(reinterpret_cast<const char*>(samples), dataSize);
    WriteText(path, bytes);
}

// Glyph 'a' 2 x 3 and 'b' 3 x 3 cut from fonts/glyphs.png.
const char kDescriptor[] =
    "CreateLayer Main;\n"
    "LayerSetImage Main 'glyphs.png';\n"
    "LayerSetImageMap Main ('a', 'b') ((0, 0, 2, 3), (2, 0, 3, 3));\n"
    "LayerSetCharWidths Main ('a', 'b') (3, 4);\n"
    "LayerSetAscent Main 3;\n";

// Opaque colours written into a.png; one test reads kResourceGreen back at pixel 1.
const uint32_t kResourceRed = 0xFFFF0000;
const uint32_t kResourceGreen = 0xFF00FF00;
const uint32_t kResourceBlue = 0xFF0000FF;

class ResourceManagerTest : public ::testing::Test {
protected:
    // Every file goes to a relative path, and the manifests below name them the same way.
    void SetUp() override {
        // Pictures, a sound and two fonts that the manifests below name.
        WritePng("images/a.png", 2, 2, {kResourceRed, kResourceGreen, kResourceBlue, kResourceRed});
        WritePng("images/b.png", 3, 1, {kResourceGreen, kResourceGreen, kResourceGreen});
        WritePng("images/strip.png", 4, 2, std::vector<uint32_t>(8, 0xFF808080));
        WritePng("images/alpha.png", 2, 2, {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040});
        WritePng("images/grid.png", 2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
        WritePng("fonts/glyphs.png", 5, 3, std::vector<uint32_t>(15, 0xFFFFFFFF));
        WriteText("fonts/small.txt", kDescriptor);
        WritePng("fonts/strip.png", 5, 3, std::vector<uint32_t>(15, 0xFFFFFFFF));
        // Metrics for fonts/strip.png; a later test expects "ab" to measure 5 with them.
        WriteText("fonts/strip.dat", "2 3\na 2\nb 3");
        WriteWav("sounds/click.wav");
        WriteWav("sounds/pop.wav");
    }
    // Manifests below are written with ' for readability; the reader quotes with ".
    static std::string Dq(std::string text) {
        std::replace(text.begin(), text.end(), '\'', '"');
        return text;
    }
    // Writes the manifest under name and parses it. ErrorText then holds any error, with name in
    // it.
    bool Parse(const std::string& text, const std::string& name = "m.xml") {
        WriteText(name, Dq(text));
        return rm.ParseResourcesFile(name);
    }

    // Members are built in the order declared: host needs sounds and registry, and rm needs host.
    // Destruction runs the other way, so rm goes first while the host and registry it uses still
    // exist.
    platform::TempFolder folder{"resman-", platform::TempFolder::kEnter};
    RecordingSounds sounds;
    LockedRegistry registry;
    platform::MessageBoxRecorder boxes;
    SoundsHost host{sounds, &registry};
    ResourceManager rm{&host};
};

// Images b, a, sounds y, x and two fonts in one group, in manifest order.
const char kMixedGroup[] =
    "<?xml version=\"1.0\"?>\n"
    "<ResourceManifest>\n"
    "  <Resources id=\"G\">\n"
    "    <SetDefaults path=\"images\" idprefix=\"\"/>\n"
    "    <Image id=\"b\" path=\"b.png\"/>\n"
    "    <Image id=\"a\" path=\"a.png\"></Image>\n"
    "    <Image id=\"made\" path=\"!program\"/>\n"
    "    <SetDefaults path=\"sounds\\\" idprefix=\"SND_\"/>\n"
    "    <Sound id=\"y\" path=\"pop\"/>\n"
    "    <Sound id=\"x\" path=\"click\"/>\n"
    "    <SetDefaults path=\"fonts/\" idprefix=\"\"/>\n"
    "    <Font id=\"plain\" path=\"small.txt\" tags=\"bold, shadow\"/>\n"
    "    <Font id=\"zcopy\" path=\"!ref:plain\"/>\n"
    "  </Resources>\n"
    "</ResourceManifest>\n";

// Loading goes images, then sounds, then fonts, and by id within each kind rather than in manifest
// order: a before b, x before y, plain before zcopy.
TEST_F(ResourceManagerTest, OneAtATimeLoadsImagesThenSoundsThenFontsInIdOrder) {
    ASSERT_TRUE(Parse(kMixedGroup)) << rm.ErrorText();
    EXPECT_EQ(rm.CountResources("G"), 6);  // "!program" is not counted
    // The empty group name counts across all groups and gives 7, one more than G, so it does count
    // the !program entry.
    EXPECT_EQ(rm.CountResources(""), 7);

    rm.BeginGroupLoad("G");
    std::vector<std::string> seen;
    // After each step, builds a string of the resources visible at that moment, in a fixed order.
    auto loadedNow = [&] {
        std::string s;
        if (rm.GetImage("a")) s += "a";
        if (rm.GetImage("b")) s += "b";
        if (rm.GetSound("SND_x") >= 0) s += "x";
        if (rm.GetSound("SND_y") >= 0) s += "y";
        if (rm.GetFont("plain")) s += "P";
        if (rm.GetFont("zcopy")) s += "Z";
        return s;
    };
    int steps = 0;
    // LoadOneResource loads one entry per call and returns false once the group is done, so steps
    // must equal the group's count.
    while (rm.LoadOneResource()) {
        ++steps;
        seen.push_back(loadedNow());
    }
    EXPECT_EQ(rm.ErrorText(), "");
    EXPECT_EQ(steps, rm.CountResources("G"));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "abx", "abxy", "abxyP", "abxyPZ"}));
    // Sound ids are handed out in load order, x then y. The default folder, written with a
    // trailing backslash, joins the path as sounds/click.
    EXPECT_EQ(rm.GetSound("SND_x"), 0);
    EXPECT_EQ(rm.GetSound("SND_y"), 1);
    EXPECT_EQ(sounds.names[0], "sounds/click");
    // The !program image is declared but never loaded.
    EXPECT_EQ(rm.GetImage("made"), nullptr);

    MemoryImage* a = rm.RequireImage("a");
    EXPECT_EQ(a->GetWidth(), 2);
    EXPECT_EQ(a->GetHeight(), 2);
    EXPECT_EQ(a->PixelData()[1], kResourceGreen);

    ImageFont* plain = rm.RequireFont("plain");
    EXPECT_TRUE(plain->HasTag("bold"));
    // Tags match without regard to case, and the space after the comma is dropped.
    EXPECT_TRUE(plain->HasTag("SHADOW"));
    // The descriptor's widths, 3 for a and 4 for b, add up to 7.
    EXPECT_EQ(plain->StringWidth("ab"), 7);
    ImageFont* copy = rm.RequireFont("zcopy");
    // The !ref entry makes a separate font object with the same metrics.
    EXPECT_NE(copy, plain);
    EXPECT_EQ(copy->StringWidth("ab"), 7);

    // Everything is loaded: a second pass loads nothing.
    const int loads = sounds.loadCount;
    EXPECT_TRUE(rm.LoadResources("G"));
    EXPECT_EQ(sounds.loadCount, loads);
    // The second pass keeps the same image object.
    EXPECT_EQ(rm.GetImage("a"), a);
}

TEST_F(ResourceManagerTest, IdsAndPathsFollowTheDefaults) {
    ASSERT_TRUE(Parse("<ResourceManifest><Resources id='Init'>"
                      "<SetDefaults path='images\\' idprefix='IMAGE_/'/>"
                      "<Image path='a.png'/>"
                      "<Image path='b' id='Second'/>"
                      "<Image path='!program'/>"
                      "</Resources>"
                      "<Resources id='Later'><Image path='strip.png' id='strip'/></Resources>"
                      "</ResourceManifest>"))
        << rm.ErrorText();
    // Defaults carry over to the next manifest, until an empty path clears them.
    ASSERT_TRUE(Parse("<ResourceManifest><Resources id='Other'>"
                      "<Image path='b.png' id='kept'/>"
                      "<SetDefaults path=''/>"
                      "<Image path='images/b.png' id='cleared'/>"
                      "</Resources></ResourceManifest>",
                      "second.xml"))
        << rm.ErrorText();

    struct Case {
        const char* id;
        const char* path;
        const char* group;
    };
    for (const Case& c : {Case{"IMAGE_a", "images/a.png", "Init"}, Case{"IMAGE_Second", "images/b", "Init"},
                          Case{"IMAGE_!program", "!program", "Init"}, Case{"IMAGE_strip", "images/strip.png", "Later"},
                          Case{"IMAGE_kept", "images/b.png", "Other"},
                          Case{"IMAGE_cleared", "images/b.png", "Other"}}) {
        const ResourceManager::ImageRes* res = rm.FindImageRes(c.id);
        ASSERT_NE(res, nullptr) << c.id;
        EXPECT_EQ(res->mPath, c.path) << c.id;
        EXPECT_EQ(res->mResGroup, c.group) << c.id;
    }
    EXPECT_TRUE(rm.FindImageRes("IMAGE_!program")->mFromProgram);
    // Init has three entries but counts 2, leaving out the !program entry.
    EXPECT_EQ(rm.CountResources("Init"), 2);
    // The empty SetDefaults path cleared the folder but kept the prefix.
    EXPECT_EQ(rm.GetDefaultPath(), "");
    EXPECT_EQ(rm.GetDefaultIdPrefix(), "IMAGE_");

    // Only the named group loads.
    EXPECT_TRUE(rm.LoadResources("Other"));
    EXPECT_NE(rm.GetImage("IMAGE_cleared"), nullptr);
    EXPECT_EQ(rm.GetImage("IMAGE_a"), nullptr);  // another group
}

// With the display in 3D, an Image entry takes palette form unless nopal is given, and the texture
// flags a4r4g4b4 and minsubdivide are combined.
TEST_F(ResourceManagerTest, ImageAttributesShapeTheLoadedImage) {
    registry.is3D = true;
    ASSERT_TRUE(Parse("<ResourceManifest><Resources id='G'><SetDefaults path='images'/>"
                      "<Image id='pal' path='a.png'/>"
                      "<Image id='plain' path='a.png' nopal a4r4g4b4 minsubdivide />"
                      "<Image id='anim' path='strip.png' nopal cols='4' anim='Loop' framedelay='5' "
                      "framemap='3,,1' perframedelay='7,8'/>"
                      "<Image id='alpha' path='a.png' nopal alphaimage='alpha.png'/>"
                      "<Image id='grid' path='strip.png' nopal cols='2' alphagrid='grid.png'/>"
                      "<Image id='gone2d' path='a.png' nopal nobits2d />"
                      "<Image id='gone3d' path='a.png' nopal nobits3d />"
                      "</Resources></ResourceManifest>"))
        << rm.ErrorText();
    ASSERT_TRUE(rm.LoadResources("G")) << rm.ErrorText();

    EXPECT_TRUE(rm.GetImage("pal")->IsPalettized());
    MemoryImage* plain = rm.GetImage("plain");
    EXPECT_FALSE(plain->IsPalettized());
    EXPECT_EQ(plain->GetTextureFlags(), MemoryImage::TEXTURE_A4R4G4B4 | MemoryImage::TEXTURE_MINSUBDIVIDE);

    MemoryImage* anim = rm.GetImage("anim");
    // cols 4 on the 4 x 2 strip leaves rows at 1.
    EXPECT_EQ(anim->mNumCols, 4);
    EXPECT_EQ(anim->mNumRows, 1);
    ASSERT_NE(anim->GetAnimation(), nullptr);
    EXPECT_EQ(anim->GetAnimation()->mType, CelAnimationLoop);
    EXPECT_EQ(anim->GetAnimation()->mFrameDelay, 5);
    // framemap 3,,1 reads the empty entry as 0. perframedelay 7,8 is filled out to the three
    // frames with the framedelay of 5. At time 0 the image shows cel 3, the first mapped frame.
    EXPECT_EQ(anim->GetAnimation()->mFrameMap, (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(anim->GetAnimation()->mPerFrameDelay, (std::vector<int>{7, 8, 5}));
    EXPECT_EQ(anim->GetCelAtTime(0), 3);

    // The alpha picture's blue byte becomes each pixel's alpha.
    const uint32_t* alpha = rm.GetImage("alpha")->Bits();
    // Pixel 0 keeps a.png's red and takes alpha 0x10 from alpha.png's first blue byte; pixel 1 is
    // green with 0x20.
    EXPECT_EQ(alpha[0], 0x10FF0000u);
    EXPECT_EQ(alpha[1], 0x2000FF00u);
    EXPECT_EQ(alpha[3], 0x40FF0000u);
    // The grid picture gives every 2 x 2 cel the same alpha.
    const uint32_t* grid = rm.GetImage("grid")->Bits();
    // cols 2 splits the 4 x 2 strip into two 2 x 2 cels. The 2 x 2 grid picture supplies alphas 1,
    // 2 over 3, 4 for each cel, so each row repeats them.
    const uint8_t expected[8] = {1, 2, 1, 2, 3, 4, 3, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(grid[i] >> 24, expected[i]) << i;

    // With the display in 3D, only "nobits3d" purges.
    EXPECT_NE(rm.GetImage("gone2d")->Bits(), nullptr);
    EXPECT_TRUE(rm.GetImage("gone3d")->WantsPurge());
    EXPECT_FALSE(rm.GetImage("gone2d")->WantsPurge());
}

// A display that keeps opaque "ddsurface" images in surfaces and palettizes
// surface images later.
class SurfaceHost : public SoundsHost {
public:
    using SoundsHost::SoundsHost;
    // Records every image the manager offers and accepts each one.
    bool UseSurface(MemoryImage& image) override {
        surfaced.insert(&image);
        return true;
    }
    bool PalettizeLater(MemoryImage& image) override { return surfaced.count(&image) != 0; }
    std::set<MemoryImage*> surfaced;
};

// soft has a half-transparent pixel. Only opaque is offered to UseSurface, and soft is palettized
// at once.
TEST_F(ResourceManagerTest, SurfaceChoicesGoThroughTheHost) {
    WritePng("images/soft.png", 2, 1, {0x80FF0000, 0xFFFF0000});
    SurfaceHost surfaces(sounds, &registry);
    ResourceManager manager(&surfaces);
    WriteText("m.xml", Dq("<ResourceManifest><Resources id='G'>"
                          "<Image id='opaque' path='images/a.png' ddsurface />"
                          "<Image id='soft' path='images/soft.png' ddsurface />"
                          "</Resources></ResourceManifest>"));
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml")) << manager.ErrorText();
    ASSERT_TRUE(manager.LoadResources("G")) << manager.ErrorText();

    MemoryImage* opaque = manager.GetImage("opaque");
    MemoryImage* soft = manager.GetImage("soft");
    EXPECT_EQ(surfaces.surfaced, std::set<MemoryImage*>{opaque});
    EXPECT_TRUE(opaque->WantsPurge());
    EXPECT_FALSE(opaque->IsPalettized());  // left to the surface...
    EXPECT_TRUE(opaque->WantsPalette());   // ...until its pixels are made again
    EXPECT_FALSE(soft->WantsPurge());
    EXPECT_TRUE(soft->IsPalettized());
    // Frees every group while the host this manager uses still exists.
    manager.FreeGroup("");
}

// A volume with a leading space still reads as 0.25, and a pan may be negative.
TEST_F(ResourceManagerTest, SoundsTakeVolumeAndPanAndFreedIdsAreReused) {
    ASSERT_TRUE(Parse("<ResourceManifest>"
                      "<Resources id='A'><Sound id='loud' path='sounds/click' volume=' 0.25' pan='-300'/></Resources>"
                      "<Resources id='B'><Sound id='soft' path='sounds/pop'/></Resources>"
                      "</ResourceManifest>"))
        << rm.ErrorText();
    ASSERT_TRUE(rm.LoadResources("A"));
    EXPECT_EQ(rm.GetSound("loud"), 0);
    EXPECT_DOUBLE_EQ(sounds.volumes[0], 0.25);
    EXPECT_EQ(sounds.pans[0], -300);

    // The freed id goes to the next sound, without the old defaults.
    rm.FreeGroup("A");
    // A freed sound reports -1 and is unloaded in the sound manager as well.
    EXPECT_EQ(rm.GetSound("loud"), -1);
    EXPECT_EQ(sounds.loaded.count(0), 0u);
    ASSERT_TRUE(rm.LoadResources("B"));
    EXPECT_EQ(rm.GetSound("soft"), 0);
    // The reused id gets defaults 1.0 and 0 again.
    EXPECT_DOUBLE_EQ(sounds.volumes[0], 1.0);
    EXPECT_EQ(sounds.pans[0], 0);
    ASSERT_TRUE(rm.LoadResources("A"));
    // Reloading A hands out the next free id, 1.
    EXPECT_EQ(rm.GetSound("loud"), 1);
}

// Runs 200 rounds of load and free. SND_y staying below 2 shows ids are recycled instead of
// growing, and the live image count returns to its starting value each round.
TEST_F(ResourceManagerTest, LoadingAndFreeingManyTimesNeverRunsOutOfIdsOrLeaks) {
    ASSERT_TRUE(Parse(kMixedGroup)) << rm.ErrorText();
    const size_t liveBefore = registry.LiveCount();
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(rm.LoadResources("G")) << round << ": " << rm.ErrorText();
        ASSERT_LT(rm.GetSound("SND_y"), 2);
        ASSERT_NE(rm.GetFont("zcopy"), nullptr);
        rm.FreeGroup("G");
        ASSERT_EQ(rm.GetImage("a"), nullptr);
        ASSERT_EQ(rm.GetFont("plain"), nullptr);
        ASSERT_EQ(registry.LiveCount(), liveBefore) << round;
    }
    // Every load was freed, and no id was handed out while it was still loaded.
    EXPECT_TRUE(sounds.loaded.empty());
    EXPECT_FALSE(sounds.idReusedWhileLoaded);
}

// A font built from strip.dat and strip.png measures "ab" as 5, and tags given to a copy belong
// only to the copy.
TEST_F(ResourceManagerTest, FontsFromAPictureWithMetricsAndCopiesThatOutliveTheirSource) {
    ASSERT_TRUE(Parse("<ResourceManifest>"
                      "<Resources id='Base'><Font id='strip' path='fonts/strip.dat' image='fonts/strip.png'/>"
                      "</Resources>"
                      "<Resources id='Copies'><Font id='copy' path='!ref:strip' tags='big'/></Resources>"
                      "</ResourceManifest>"))
        << rm.ErrorText();
    ASSERT_TRUE(rm.LoadResources("Base")) << rm.ErrorText();
    ASSERT_TRUE(rm.LoadResources("Copies")) << rm.ErrorText();
    ImageFont* copy = rm.GetFont("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->StringWidth("ab"), 5);
    EXPECT_TRUE(copy->HasTag("big"));
    EXPECT_FALSE(rm.GetFont("strip")->HasTag("big"));

    // The copy still draws from the shared picture once its source is freed.
    rm.FreeGroup("Base");
    MemoryImage dest(nullptr);
    ASSERT_TRUE(dest.SetBits(std::vector<uint32_t>(8 * 4, 0xFF000000).data(), 8, 4));
    // Drawing a with the copy at y 3 onto an all-black 8 x 4 picture must turn pixel 0 white,
    // which needs the glyph picture still readable.
    Graphics g(&dest);
    g.SetFont(copy);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawString("a", 0, 3);
    EXPECT_EQ(dest.PixelData()[0], 0xFFFFFFFFu);
}

struct ParseCase {
    const char* name;
    const char* manifest;
    const char* error;
};

TEST_F(ResourceManagerTest, ManifestErrorsNameTheLineAndFile) {
    const ParseCase cases[] = {
        {"empty", "", "Expecting ResourceManifest tag on Line 1 in File 'm.xml'"},
        {"other root", "<Other/>", "Expecting ResourceManifest tag on Line 1 in File 'm.xml'"},
        {"no group id", "<ResourceManifest>\n<Resources>", "No id specified. on Line 2 in File 'm.xml'"},
        {"empty group id", "<ResourceManifest><Resources id=''>", "No id specified. on Line 1 in File 'm.xml'"},
        {"root element", "<ResourceManifest><Image path='a'/>", "Invalid Section 'Image' on Line 1 in File 'm.xml'"},
        {"group element", "<ResourceManifest><Resources id='G'>\n\n<Picture/>",
         "Invalid Section 'Picture' on Line 3 in File 'm.xml'"},
        {"root text", "<ResourceManifest>hello  there<", "Element Not Expected 'hello there' on Line 1 in File 'm.xml'"},
        {"group text", "<ResourceManifest><Resources id='G'>x<",
         "Element Not Expected 'x' on Line 1 in File 'm.xml'"},
        {"entry not closed", "<ResourceManifest><Resources id='G'><Image path='a'><Sound path='b'/></Image>",
         "Unexpected element found. on Line 1 in File 'm.xml'"},
        {"no path", "<ResourceManifest><Resources id='G'><Sound id='s'/>",
         "No path specified. on Line 1 in File 'm.xml'"},
        {"same id", "<ResourceManifest><Resources id='G'><Font path='f/a.txt'/>\n<Font path='g/a.txt'/>",
         "Resource already defined. on Line 2 in File 'm.xml'"},
        {"bad anim", "<ResourceManifest><Resources id='G'><Image path='a' cols='2' anim='bounce'/>",
         "Invalid animation type. on Line 1 in File 'm.xml'"},
        {"zero cols", "<ResourceManifest><Resources id='G'><Image path='a' cols='0'/>",
         "Invalid rows or cols. on Line 1 in File 'm.xml'"},
        {"negative rows", "<ResourceManifest><Resources id='G'><Image path='a' rows='-2'/>",
         "Invalid rows or cols. on Line 1 in File 'm.xml'"},
        {"text after the end tag", "<ResourceManifest></ResourceManifest>\ntail",
         "Unexpected End of File on Line 2 in File 'm.xml'"},
        {"valueless attribute before the slash", "<ResourceManifest><Resources id='G'><Image path='a' nopal/>\n"
         "<Image path='b'/>", "Unexpected element found. on Line 2 in File 'm.xml'"},
        {"reader error", "<ResourceManifest>\n</Resources>",
         "End 'Resources' Doesn't Match Start 'ResourceManifest' on Line 2 in File 'm.xml'"},
    };
    for (const ParseCase& c : cases) {
        // Each row gets a fresh manager, so one row's declarations cannot affect the next.
        ResourceManager manager(&host);
        WriteText("m.xml", Dq(c.manifest));
        EXPECT_FALSE(manager.ParseResourcesFile("m.xml")) << c.name;
        EXPECT_EQ(manager.ErrorText(), c.error) << c.name;
    }

    ResourceManager manager(&host);
    // A missing file fails with its own message, with no line or file suffix.
    EXPECT_FALSE(manager.ParseResourcesFile("properties\\nothing.xml"));
    EXPECT_EQ(manager.ErrorText(), "Resource file not found: properties\\nothing.xml");

    // A bad image entry leaves no declaration behind.
    ResourceManager bad(&host);
    WriteText("m.xml", Dq("<ResourceManifest><Resources id='G'><Image id='x' path='a' anim='?'/>"));
    EXPECT_FALSE(bad.ParseResourcesFile("m.xml"));
    EXPECT_EQ(bad.FindImageRes("x"), nullptr);
}

TEST_F(ResourceManagerTest, TruncatedManifestKeepsItsDeclarations) {
    EXPECT_TRUE(Parse("<ResourceManifest><Resources id='G'><Image path='images/a.png'/>")) << rm.ErrorText();
    EXPECT_EQ(rm.CountResources("G"), 1);
    EXPECT_TRUE(rm.LoadResources("G"));
    EXPECT_NE(rm.GetImage("a"), nullptr);
}

// A load error names the file that could not be used (and nothing more: no
// group, no manifest line, which belong to reading the manifest).
TEST_F(ResourceManagerTest, LoadErrorsNameTheFileThatFailed) {
    WritePng("images/wide.png", 3, 2, std::vector<uint32_t>(6, kResourceRed));
    WriteText("fonts/broken.txt", "CreateLayer Main; Nonsense;");
    // Each row's entry goes alone into group G, and the text is the error LoadResources leaves.
    // wide.png is 3 x 2 against a 2 x 2 alpha picture. strip.png with cols 4 has 1 x 2 cels
    // against a 2 x 2 grid.
    const ParseCase cases[] = {
        {"image", "<Image path='images/missing.png'/>", "Failed to load image: images/missing.png"},
        {"alpha image", "<Image path='images/a.png' alphaimage='images/none.png'/>",
         "Failed to load image: images/none.png"},
        {"alpha size", "<Image path='images/wide.png' alphaimage='images/alpha.png'/>",
         "AlphaImage size mismatch between images/wide.png and images/alpha.png"},
        {"grid picture", "<Image path='images/a.png' alphagrid='images/none.png'/>",
         "Failed to load image: images/none.png"},
        {"grid size", "<Image path='images/strip.png' cols='4' alphagrid='images/grid.png'/>",
         "GridAlphaImage size mismatch between images/strip.png and images/grid.png"},
        {"sound", "<Sound path='sounds/none'/>", "Failed to load sound: sounds/none"},
        {"font file", "<Font path='fonts/none.txt'/>", "Failed to load font: fonts/none.txt"},
        {"font commands", "<Font path='fonts/broken.txt'/>", "Failed to load font: fonts/broken.txt"},
        {"font metrics", "<Font path='fonts/none.dat' image='fonts/strip.png'/>",
         "Failed to load font: fonts/none.dat"},
        {"font picture", "<Font path='fonts/strip.dat' image='fonts/none.png'/>",
         "Failed to load image: fonts/none.png"},
        // Fonts load in id order: "a" cannot copy "b", which is not loaded yet.
        {"ref later", "<Font id='b' path='fonts/small.txt'/><Font id='a' path='!ref:b'/>",
         "Ref font not found: b"},
        {"ref unknown", "<Font id='a' path='!ref:nobody'/>", "Ref font not found: nobody"},
    };
    for (const ParseCase& c : cases) {
        ResourceManager manager(&host);
        WriteText("m.xml", Dq(std::string("<ResourceManifest><Resources id='G'>") + c.manifest +
                              "</Resources></ResourceManifest>"));
        ASSERT_TRUE(manager.ParseResourcesFile("m.xml")) << c.name << ": " << manager.ErrorText();
        EXPECT_FALSE(manager.LoadResources("G")) << c.name;
        EXPECT_EQ(manager.ErrorText(), c.error) << c.name;
        // Frees what the row loaded before its manager is destroyed.
        manager.FreeGroup("");
    }
}

// The first failing entry stops the load. The text names only the missing.png failure, and 3good
// is not loaded.
TEST_F(ResourceManagerTest, FirstLoadErrorStopsLoadingUntilTheNextLoad) {
    ASSERT_TRUE(Parse("<ResourceManifest><Resources id='G'>"
                      "<Image id='1bad' path='images/missing.png'/><Image id='2bad' path='images/none.png'/>"
                      "<Image id='3good' path='images/a.png'/></Resources></ResourceManifest>"));
    EXPECT_FALSE(rm.LoadResources("G"));
    EXPECT_EQ(rm.ErrorText(), "Failed to load image: images/missing.png");
    EXPECT_EQ(rm.GetImage("3good"), nullptr);
    // The stopped load leaves nothing for LoadOneResource.
    EXPECT_FALSE(rm.LoadOneResource());

    // Until the next LoadResources clears it, the error also fails a manifest
    // read, which then stops before it declares anything.
    const char more[] = "<ResourceManifest><Resources id='H'><Image path='images/b.png'/></Resources>"
                        "</ResourceManifest>";
    EXPECT_FALSE(Parse(more, "more.xml"));
    EXPECT_EQ(rm.FindImageRes("b"), nullptr);
    EXPECT_EQ(rm.ErrorText(), "Failed to load image: images/missing.png");
    EXPECT_TRUE(rm.LoadResources("H"));  // nothing declared there yet; clears the error
    EXPECT_EQ(rm.ErrorText(), "");
    // With the error cleared, the same manifest now declares b.
    EXPECT_TRUE(Parse(more, "more.xml")) << rm.ErrorText();
    EXPECT_NE(rm.FindImageRes("b"), nullptr);
    EXPECT_TRUE(rm.LoadResources("H")) << rm.ErrorText();
}

// Entries after the closing ResourceManifest tag are still read and declared.
TEST_F(ResourceManagerTest, ReadingGoesOnPastTheManifestsEndTag) {
    EXPECT_TRUE(Parse("<ResourceManifest><Resources id='G'><Image path='images/a.png'/></Resources>"
                      "</ResourceManifest>\n<Resources id='After'><Image path='images/b.png'/></Resources>\n"))
        << rm.ErrorText();
    EXPECT_EQ(rm.CountResources("G"), 1);
    EXPECT_EQ(rm.CountResources("After"), 1);
}

// RequireImage, RequireSound and RequireFont throw ResourceManagerException with a text naming the
// kind and the id. This happens for ids declared but not yet loaded and for ids never declared
// alike.
TEST_F(ResourceManagerTest, RequireMissThrowsItsOwnTextAndDoesNotStopLoading) {
    ASSERT_TRUE(Parse(kMixedGroup)) << rm.ErrorText();
    rm.BeginGroupLoad("G");
    ASSERT_TRUE(rm.LoadOneResource());

    struct Miss {
        std::function<void()> call;
        const char* text;
    };
    const Miss misses[] = {
        {[&] { rm.RequireImage("b"); }, "Image resource not found: b"},  // declared, not loaded yet
        {[&] { rm.RequireImage("nobody"); }, "Image resource not found: nobody"},
        {[&] { rm.RequireSound("SND_x"); }, "Sound resource not found: SND_x"},
        {[&] { rm.RequireFont("plain"); }, "Font resource not found: plain"},
    };
    for (const Miss& miss : misses) {
        try {
            miss.call();
            ADD_FAILURE() << miss.text << " did not throw";
        } catch (const ResourceManagerException& e) {
            EXPECT_STREQ(e.what(), miss.text);
        }
    }
    // The throws leave ErrorText empty.
    EXPECT_EQ(rm.ErrorText(), "");
    int more = 0;
    while (rm.LoadOneResource()) ++more;
    // Only a was loaded before, so five of the six entries remain.
    EXPECT_EQ(more, 5);
    // Once loaded, x has sound id 0.
    EXPECT_EQ(rm.RequireSound("SND_x"), 0);
}

// The loading thread fills a group step by step while the main thread looks
// ids up, counts, reads the error and frees another group.
TEST_F(ResourceManagerTest, LoadingThreadFillsAGroupWhileTheMainThreadLooksUp) {
    // 24 images alternate between strip.png (4 x 2) and a.png (2 x 2), each with cols 2. Two
    // sounds and two fonts bring General to 28 entries.
    std::string manifest = "<ResourceManifest><Resources id='Init'><Image id='init' path='images/b.png'/></Resources>"
                           "<Resources id='General'>";
    std::vector<std::string> imageIds;
    for (int i = 0; i < 24; ++i) {
        imageIds.push_back("img" + std::to_string(i));
        manifest += "<Image id='" + imageIds.back() + "' path='images/" + (i % 2 ? "a" : "strip") + ".png' cols='2'/>";
    }
    manifest += "<Sound id='s1' path='sounds/click'/><Sound id='s2' path='sounds/pop'/>"
                "<Font id='f1' path='fonts/small.txt'/><Font id='f2' path='!ref:f1'/>"
                "</Resources></ResourceManifest>";
    ASSERT_TRUE(Parse(manifest)) << rm.ErrorText();
    const int total = rm.CountResources("General");
    ASSERT_EQ(total, 28);

    // progress and done are atomic because the loader thread writes them while the main thread
    // reads them.
    std::atomic<int> progress{0};
    std::atomic<bool> done{false};
    // The loader begins General and steps through it on its own thread, setting done when
    // LoadOneResource returns false.
    std::thread loader([&] {
        rm.BeginGroupLoad("General");
        while (rm.LoadOneResource()) ++progress;
        done = true;
    });
    // EXPECT only in here: the loop must reach the join.
    while (!done) {
        EXPECT_TRUE(rm.LoadResources("Init"));
        for (const std::string& id : imageIds) {
            // A published image is complete: its grid is set.
            if (MemoryImage* image = rm.GetImage(id)) {
                // For strip.png, 4 wide, the cel is 2 wide; for a.png, 2 wide, it is 1.
                EXPECT_EQ(image->GetCelWidth() * 2, image->GetWidth());
            }
        }
        if (ImageFont* font = rm.GetFont("f1")) {
            // f1 measures 3 for a, from the descriptor.
            EXPECT_EQ(font->StringWidth("a"), 3);
        }
        EXPECT_EQ(rm.CountResources("General"), total);
        EXPECT_EQ(rm.ErrorText(), "");
        // The main thread frees Init on every pass while General is loading.
        rm.FreeGroup("Init");
    }
    loader.join();
    // After the join, every General entry has been stepped through, and the images, the copy font
    // and a sound are all found.
    EXPECT_EQ(progress, total);
    for (const std::string& id : imageIds) EXPECT_NE(rm.GetImage(id), nullptr) << id;
    EXPECT_NE(rm.GetFont("f2"), nullptr);
    EXPECT_GE(rm.GetSound("s1"), 0);
    // Frees everything before the fixture's manager is destroyed.
    rm.FreeGroup("");
}

}  // namespace
}  // namespace Brisk
