// Scene definitions read from data files: floor lists split at single blanks,
// odd floor counts refused with a message, later rows and files replacing
// earlier definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/CSceneLoader.h"
#include "game/progress/tests/SceneFixture.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::CSceneLoader;
using Ids = std::vector<std::string>;

// Each test gets its own temporary folder and message box recorder, so box counts start at zero.
class SceneLoaderTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& rows) {
        // Wraps the rows in a <data> root and returns the written file's path, which LoadScenes
        // takes.
        return folder.Write(name, "<data>" + rows + "</data>");
    }
    platform::TempFolder folder{"scene_loader_"};
    platform::MessageBoxRecorder boxes;
};

// One row variant: whether the loader keeps scene "s", and the ids its floor list must split into.
struct FloorCase {
    const char* name;
    const char* attributes;
    bool accepted;
    Ids floors;
};

TEST_F(SceneLoaderTest, FloorListsAreSplitAtEveryBlank) {
    const FloorCase cases[] = {
        {"four ids", "floors='a b c d'", true, {"a", "b", "c", "d"}},
        {"two ids", "floors='a b'", true, {"a", "b"}},
        {"two blanks give an empty id", "floors='a  b'", false, {}},
        {"a blank at the end gives an empty id", "floors='a b '", false, {}},
        {"no floors attribute", "", false, {}},
        {"an empty floors text", "floors=''", false, {}},
        {"one id", "floors='a'", false, {}},
    };
    // A fresh loader for each case, so an accepted earlier case cannot leave scene "s" behind.
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSceneLoader loader;
        // The recorder is shared by all cases, so each case counts only the boxes it adds.
        const size_t before = boxes.Count();
        loader.LoadScenes(Write("scenes.xml", std::string("<image_setting id='s' god='g' ") + c.attributes + "/>"));
        const k7::CSceneDefinition* scene = loader.GetScene("s");
        if (c.accepted) {
            ASSERT_NE(scene, nullptr);
            EXPECT_EQ(scene->id, "s");
            EXPECT_EQ(scene->godImage, "g");
            EXPECT_EQ(scene->floorImages, c.floors);
            // Floors come in pairs: four ids give a count of 2.
            EXPECT_EQ(scene->GetFloorCount(), c.floors.size() / 2);
            EXPECT_EQ(boxes.Count(), before);
        } else {
            // An empty id, a missing list or a single id gives an odd or empty count, so the row
            // is dropped and exactly one box reports it.
            EXPECT_EQ(scene, nullptr);
            ASSERT_EQ(boxes.Count(), before + 1);
            const platform::BoxRequest box = boxes.Boxes().back();
            EXPECT_EQ(box.text, "Кол-во изображений для этажей не делится на 2!");
            EXPECT_EQ(box.caption, "image_setting error");
        }
    }
}

TEST_F(SceneLoaderTest, LaterRowsAndFilesReplaceAndAdd) {
    // One file whose rows redefine "hall", give "odd" an odd list, and leave out the id.
    CSceneLoader loader;
    loader.LoadScenes(Write("one.xml",
                            "<image_setting id='hall' floors='a b' god='g1'/>"
                            "<image_setting id='hall' floors='c d e f'/>"
                            "<image_setting id='odd' floors='x'/>"
                            "<image_setting floors='p q'/>"));
    const k7::CSceneDefinition* hall = loader.GetScene("hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->floorImages, (Ids{"c", "d", "e", "f"}));
    // A later row with the same id replaces the whole definition, god image included.
    EXPECT_EQ(hall->godImage, "");  // the later row's god, absent
    EXPECT_EQ(loader.GetScene("odd"), nullptr);
    ASSERT_NE(loader.GetScene(""), nullptr);  // a row without an id is the scene ""
    // The odd row is refused with a box, yet the rows after it are still read.
    EXPECT_EQ(boxes.Count(), 1u);             // the odd row only; loading went on

    loader.LoadScenes(Write("two.xml",
                            "<image_setting id='garden' floors='g h' god='tree'/>"
                            "<image_setting id='hall' floors='y z' god='g2'/>"));
    // A second file updates the existing entry in place, so pointers taken earlier stay valid.
    EXPECT_EQ(loader.GetScene("hall"), hall);  // the same entry, its contents replaced
    EXPECT_EQ(hall->floorImages, (Ids{"y", "z"}));
    EXPECT_EQ(hall->godImage, "g2");
    ASSERT_NE(loader.GetScene("garden"), nullptr);
    EXPECT_EQ(loader.GetScene("garden")->godImage, "tree");
    EXPECT_EQ(loader.GetScene("unknown"), nullptr);
    // "hall", the id-less "" and "garden"; "odd" never entered.
    EXPECT_EQ(loader.GetScenes().size(), 3u);
}

TEST_F(SceneLoaderTest, AFileThatCannotBeReadThrowsAndKeepsTheScenes) {
    CSceneLoader loader;
    loader.LoadScenes(Write("one.xml", "<image_setting id='hall' floors='a b'/>"));
    // Both a missing file and a file without a <data> root throw a const char*.
    EXPECT_THROW(loader.LoadScenes(folder.Text() + "/missing.xml"), const char*);
    folder.Write("broken.xml", "<nodata/>");
    EXPECT_THROW(loader.LoadScenes(folder.Text() + "/broken.xml"), const char*);
    // A failed load leaves scenes from earlier files in place.
    EXPECT_NE(loader.GetScene("hall"), nullptr);
}

TEST_F(SceneLoaderTest, TheProcessLoaderReadsTheScenesFileOnFirstUse) {
    k7::CSceneLoader& loader = scenetest::ProcessScenes();
    // Repeated calls return the same object, so the scenes file is read by the first caller only.
    EXPECT_EQ(&scenetest::ProcessScenes(), &loader);
    ASSERT_NE(loader.GetScene("hall"), nullptr);
    EXPECT_EQ(loader.GetScene("hall")->godImage, "knob");
}

}  // namespace
