/*
 * Tests of CLoader, which reads XML files into templates looked up by element name and resolves
 * their inherite links. With tracking on, it also re-templates the widgets registered on templates
 * that changed. Each test writes its files into a temporary folder owned by the fixture and loads
 * them by path. Reloads are simulated by flagging paths on the loader's watcher and calling
 * UpdateFileChanges, so no test waits for real file events. Failed loads are expected to throw
 * std::runtime_error naming the file and to leave the loader's templates as they were.
 */
#include "framework/gui/CLoader.h"
#include "framework/gui/CTemplateTarget.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using wv::CFileWatcher;
using wv::gui::CLoader;
using wv::gui::CTemplateTarget;
using CTemplate = CLoader::CTemplate;

namespace {

// A widget stand-in that records the templates it was built from again.
class Window : public CTemplateTarget {
public:
    std::vector<std::string> reloads;  // the "id" of each template received
    std::function<void()> onReload;
    // Records the id and then runs onReload, which lets a test destroy another window in the
    // middle of a reload.
    void LoadFromTemplate(const CTemplate* t) override {
        std::string id;
        t->FindAttribute("id", id);
        reloads.push_back(id);
        if (onReload) onReload();
    }
};

class LoaderTest : public ::testing::Test {
protected:
    // The watcher polls only while a test runs. The folder goes with the
    // fixture, after TearDown has stopped the polling.
    void SetUp() override { CFileWatcher::SetDisabled(false); }
    void TearDown() override { CFileWatcher::SetDisabled(true); }
    std::string Write(const std::string& name, const std::string& xml) {
        fs::path p = mDir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned.
        std::ofstream(p) << xml;
        return p.string();
    }
    static std::vector<std::string> Children(const CTemplate* t) {
        std::vector<std::string> ids;
        // Walks the own children first and then the inherited ones, ending when Get returns null.
        for (auto it = t->GetFirstChild(); it.Get(); it.Next()) ids.push_back(it.Get()->Name());
        return ids;
    }
    // Reloads as if the watcher had seen these files change.
    static void Changed(CLoader& loader, const std::vector<std::string>& paths) {
        loader.GetWatcher().MarkChanged(paths);
        loader.UpdateFileChanges();
    }

    // Declared before mDir because mDir is initialised from it, and members initialise in
    // declaration order.
    platform::TempFolder mFolder{"loader_test_"};
    const fs::path mDir = mFolder.Path();
};

TEST_F(LoaderTest, ReadsElementsWithLowerCasedNamesAndKeys) {
    std::string file = Write("ui.xml",
                             "<?xml version='1.0'?>\n<Whatever>\n  <!-- a comment -->\n"
                             "  <Button_Widget ID='Ok' Layer='3' Text='Mixed Case'>some text"
                             "    <Label_Widget font='F'/><Image_Widget/>\n  </Button_Widget>\n"
                             "  <Other a='1' A='2'/>\n</Whatever>");
    // false turns registration tracking off; this test only parses.
    CLoader loader(false);
    loader.LoadFile(file);
    const CTemplate* button = loader.GetTemplate("button_widget");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Name(), "button_widget");
    // Element names and keys are lower-cased but values keep their case, and text and comments
    // inside elements produce nothing.
    EXPECT_EQ(button->GetAttributes(),
              (std::map<std::string, std::string>{{"id", "Ok"}, {"layer", "3"}, {"text", "Mixed Case"}}));
    EXPECT_EQ(Children(button), (std::vector<std::string>{"label_widget", "image_widget"}));
    EXPECT_EQ(loader.GetTemplate("Button_Widget"), nullptr);  // names compare exactly
    EXPECT_EQ(GetAttribute(loader.GetTemplate("other"), "a"), "2");  // the later of two keys wins
    EXPECT_EQ(loader.GetTemplate("whatever"), nullptr);             // the root is no template
}

TEST_F(LoaderTest, LaterTemplatesOfTheSameNameReplaceEarlierOnes) {
    std::string a = Write("a.xml", "<r><x id='a1'/><x id='a2'/><only_a/></r>");
    std::string b = Write("b.xml", "<r><x id='b'/></r>");
    CLoader loader(false);
    loader.LoadFile(a);
    // Within one file the later of two equal names wins, so x is a2 after the first load.
    EXPECT_EQ(GetAttribute(loader.GetTemplate("x"), "id"), "a2");
    loader.LoadFile(b);
    EXPECT_EQ(GetAttribute(loader.GetTemplate("x"), "id"), "b");
    loader.LoadFile(a);
    EXPECT_EQ(GetAttribute(loader.GetTemplate("x"), "id"), "a2");
    // Templates missing from a file loaded later stay, so only_a survives b.xml.
    EXPECT_NE(loader.GetTemplate("only_a"), nullptr);
}

TEST_F(LoaderTest, BadFilesAreReportedAndChangeNothing) {
    std::string good = Write("good.xml", "<r><x id='1'/></r>");
    Write("broken.xml", "<r><x id='2'></r>");
    Write("twice.xml", "<r><x id='3' id='4'/></r>");
    Write("empty.xml", "<r/>");
    CLoader loader(false);
    loader.LoadFile(good);
    // An unclosed element, a repeated attribute and a missing file all throw, with the path in the
    // message exactly as passed, backslash included.
    for (const std::string& path : {mDir.string() + "/broken.xml", mDir.string() + "/twice.xml",
                                    mDir.string() + "\\missing.xml"}) {
        try {
            loader.LoadFile(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot load file: " + path);
        }
    }
    // A file with only a root loads without error and adds nothing, so x keeps id 1 from good.xml.
    loader.LoadFile(mDir.string() + "/empty.xml");
    EXPECT_EQ(GetAttribute(loader.GetTemplate("x"), "id"), "1");
    // Data paths: backslashes and another case reach the same file.
    loader.LoadFile(mDir.string() + "\\GOOD.xml");
}

// Reading is recursive, so nesting is bounded (the root counts as a level);
// comments, CDATA and quoted values that look like tags nest nothing.
TEST_F(LoaderTest, FilesNestedTooDeeplyAreRefusedWithTheLimitAndTheFile) {
    auto nested = [](int levels, const std::string& inner) {
        std::string xml;
        for (int i = 0; i < levels; ++i) xml += "<w>";
        xml += inner;
        for (int i = 0; i < levels; ++i) xml += "</w>";
        return xml;
    };
    // Every construct in fluff holds tag-like text that must not count as a level.
    const std::string fluff = "<!-- <a><b> --><![CDATA[<c><d>]]><?pi <e>?><x t='<f>' u=\"<g>\"/>";
    // With the root counted, 255 w elements plus the leaf make 256 levels and load. 256 w elements
    // plus the leaf make 257 levels and are refused.
    struct Case {
        const char* name;
        std::string xml;
        bool loads;
    } cases[] = {
        {"at the limit", nested(255, "<leaf/>" + fluff), true},
        {"one level more", nested(256, "<leaf/>"), false},
        {"an open element at the level past it", nested(256, "<leaf></leaf>"), false},
        {"a hundred thousand levels", nested(100000, ""), false},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same file and uses a new loader, so in a refused case a missing
        // w shows that nothing was kept.
        const std::string path = Write("deep.xml", c.xml);
        CLoader loader(false);
        try {
            loader.LoadFile(path);
            EXPECT_TRUE(c.loads) << c.name;
            EXPECT_NE(loader.GetTemplate("w"), nullptr) << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.loads) << c.name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()), "Cannot load file: " + path + ": its elements nest deeper than 256 levels")
                << c.name;
            EXPECT_EQ(loader.GetTemplate("w"), nullptr) << c.name;
        }
    }
}

TEST_F(LoaderTest, InheritedAttributesAndChildrenFollowTheOwnOnes) {
    std::string file = Write("ui.xml",
                             "<r><base id='base' color='x1' size='5'><b1/><b2/><b3/></base>"
                             "<window id='w'><button inherite='base' id='own'><mine/></button>"
                             "<plain inherite='base'/><lost inherite='nothing' q='1'/></window>"
                             "<deep inherite='window' extra='1'/></r>");
    CLoader loader(false);
    loader.LoadFile(file);
    const CTemplate* window = loader.GetTemplate("window");
    const CTemplate& button = window->GetChildren()[0];
    const CTemplate& plain = window->GetChildren()[1];
    const CTemplate& lost = window->GetChildren()[2];

    EXPECT_EQ(GetAttribute(&button, "id"), "own");
    // Own attributes win over inherited ones, so id stays own, and inherited ones fill the gaps,
    // so color comes from base.
    EXPECT_EQ(GetAttribute(&button, "color"), "x1");
    // Own children come first, then the inherited ones.
    EXPECT_EQ(Children(&button), (std::vector<std::string>{"mine", "b1", "b2", "b3"}));
    EXPECT_EQ(Children(&plain), (std::vector<std::string>{"b1", "b2", "b3"}));
    // An unknown inherite name is no error: the link is null and the attribute is kept as plain
    // text.
    EXPECT_EQ(lost.GetInherited(), nullptr);
    EXPECT_EQ(GetAttribute(&lost, "inherite"), "nothing");
    EXPECT_TRUE(Children(&lost).empty());
    const CTemplate* deep = loader.GetTemplate("deep");
    EXPECT_EQ(GetAttribute(deep, "id"), "w");  // along a chain of two
    // deep, having no children of its own, takes window's children.
    EXPECT_EQ(Children(deep), (std::vector<std::string>{"button", "plain", "lost"}));

    auto end = plain.GetFirstChild();
    for (int i = 0; i < 3; ++i) end.Next();
    EXPECT_EQ(end.Get(), nullptr);
    end.Next();  // stays at the end
    EXPECT_EQ(end.Get(), nullptr);
}

TEST_F(LoaderTest, InheritanceThatGoesRoundIsRefused) {
    std::string ok = Write("ok.xml", "<r><a id='kept'/><c/></r>");
    struct Case { const char* name; const char* xml; const char* circle; };
    const Case cases[] = {
        {"two.xml", "<r><a inherite='b'/><b inherite='a'/></r>", "a -> b -> a"},
        {"self.xml", "<r><c inherite='c'/></r>", "c -> c"},
        {"nested.xml", "<r><list><item inherite='list'/></list></r>", "list -> list"},
        // Closes a circle with a template loaded before.
        {"across.xml", "<r><c><x inherite='a'/></c><a inherite='c'/></r>", "a -> c -> a"},
    };
    CLoader loader(false);
    loader.LoadFile(ok);
    for (const Case& c : cases) {
        std::string path = Write(c.name, c.xml);
        try {
            loader.LoadFile(path);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const std::runtime_error& e) {
            // The message must name the circle in link order and the path of the file that closed
            // it.
            EXPECT_NE(std::string(e.what()).find(c.circle), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        // Each refused file leaves the earlier templates as they were and adds none of its own, so
        // a is still "kept" and list never appears.
        EXPECT_EQ(GetAttribute(loader.GetTemplate("a"), "id"), "kept") << c.name;
        EXPECT_EQ(loader.GetTemplate("list"), nullptr);
    }
    // A template that several others inherit from is no circle.
    loader.LoadFile(Write("shared.xml", "<r><s/><p inherite='s'><q inherite='s'/></p><t inherite='p'/></r>"));
    // p, q and t all reach s, and t reaches it through p, yet no link leads back.
    EXPECT_NE(loader.GetTemplate("t"), nullptr);
}

TEST_F(LoaderTest, ReloadReTemplatesTheWindowsOfChangedTemplates) {
    std::string screens = Write("screens.xml",
                                "<r><base color='1'/><menu id='menu1' inherite='base'/><game id='game1'/>"
                                "<unused id='u'/></r>");
    // true keeps the widgets registered on templates so that reloads can reach them.
    CLoader loader(true);
    loader.LoadFile(screens);
    Window menuA, menuB, game;
    loader.GetTemplate("menu")->RegisterWidget(&menuA);
    loader.GetTemplate("menu")->RegisterWidget(&menuB);
    loader.GetTemplate("game")->RegisterWidget(&game);

    Changed(loader, {});  // nothing flagged: nothing happens
    Write("screens.xml",
          "<r><base color='1'/><menu id='menu1' inherite='base'/><game id='game1'/><unused id='u2'/></r>");
    Changed(loader, {screens});
    // A changed file re-templates only the widgets whose template differs, so an edit of unused
    // alone reaches nobody.
    EXPECT_TRUE(menuA.reloads.empty());  // only an unused template changed
    EXPECT_TRUE(game.reloads.empty());

    Write("screens.xml",
          "<r><base color='1'/><menu id='menu2' inherite='base'/><game id='game1'/><unused id='u2'/></r>");
    Changed(loader, {screens});
    // Both windows registered on menu are re-templated once each, from the new template.
    EXPECT_EQ(menuA.reloads, std::vector<std::string>{"menu2"});
    EXPECT_EQ(menuB.reloads, std::vector<std::string>{"menu2"});
    EXPECT_TRUE(game.reloads.empty());
    EXPECT_FALSE(loader.GetWatcher().HasChanges());

    // A change in the inherited template only is a change of the window's template.
    Write("screens.xml",
          "<r><base color='2'/><menu id='menu2' inherite='base'/><game id='game1'/><unused id='u2'/></r>");
    // base changes and menu inherits from it, so menu's resolved template differs and its windows
    // reload again.
    Changed(loader, {screens});
    EXPECT_EQ(menuA.reloads.size(), 2u);
    EXPECT_TRUE(game.reloads.empty());
}

TEST_F(LoaderTest, DestroyedWindowsAreNeverReached) {
    std::string file = Write("w.xml", "<r><w id='1'/></r>");
    CLoader loader(true);
    loader.LoadFile(file);
    Window survivor;
    {
        Window gone;
        // gone registers and is destroyed at once, so the reload must skip its registration.
        loader.GetTemplate("w")->RegisterWidget(&gone);
        loader.GetTemplate("w")->RegisterWidget(&survivor);
    }
    // One window destroys another while being re-templated.
    auto victim = std::make_unique<Window>();
    loader.GetTemplate("w")->RegisterWidget(victim.get());
    survivor.onReload = [&] { victim.reset(); };
    Write("w.xml", "<r><w id='2'/></r>");
    Changed(loader, {file});  // AddressSanitizer would catch a call on a freed window
    EXPECT_EQ(survivor.reloads, std::vector<std::string>{"2"});
    EXPECT_EQ(victim, nullptr);

    // A window may outlive its loader.
    Window late;
    {
        CLoader shortLived(true);
        shortLived.LoadFile(file);
        // late is registered on a loader that is destroyed first, and late's own destruction at
        // the end of the test must not reach that loader.
        shortLived.GetTemplate("w")->RegisterWidget(&late);
    }
    // A loader without tracking keeps no registrations.
    CLoader untracked(false);
    untracked.LoadFile(file);
    Window ignored;
    untracked.GetTemplate("w")->RegisterWidget(&ignored);
    untracked.GetWatcher().MarkChanged({file});
    untracked.UpdateFileChanges();
    EXPECT_TRUE(ignored.reloads.empty());
}

TEST_F(LoaderTest, ABrokenFileDuringReloadReplacesNothing) {
    std::string a = Write("a.xml", "<r><wa id='a1'/></r>");
    std::string b = Write("b.xml", "<r><wb id='b1'/></r>");
    CLoader loader(true);
    loader.LoadFile(a);
    loader.LoadFile(b);
    Window windowA, windowB;
    loader.GetTemplate("wa")->RegisterWidget(&windowA);
    loader.GetTemplate("wb")->RegisterWidget(&windowB);

    Write("a.xml", "<r><wa id='a2'/></r>");
    Write("b.xml", "<r><wb id='b2'></r>");
    loader.GetWatcher().MarkChanged({a, b});
    // b.xml is broken, so the whole batch is refused and a.xml's new content is not applied
    // either.
    EXPECT_THROW(loader.UpdateFileChanges(), std::runtime_error);
    EXPECT_EQ(GetAttribute(loader.GetTemplate("wa"), "id"), "a1");  // not half-way
    EXPECT_TRUE(windowA.reloads.empty());
    // The flags stay, in the order they were marked, so the next update retries both files.
    EXPECT_EQ(loader.GetWatcher().GetChangedFiles(), (std::vector<std::string>{a, b}));

    Write("b.xml", "<r><wb id='b2'/></r>");
    // With b fixed, one update applies both files and clears the flags.
    loader.UpdateFileChanges();
    EXPECT_EQ(windowA.reloads, std::vector<std::string>{"a2"});
    EXPECT_EQ(windowB.reloads, std::vector<std::string>{"b2"});
    EXPECT_FALSE(loader.GetWatcher().HasChanges());
}

TEST_F(LoaderTest, EqualityIgnoresElementNamesOnly) {
    std::string file = Write("eq.xml",
                             "<r><one k='1'><c x='1'/></one><two k='1'><d x='1'/></two>"
                             "<three k='1'><c x='2'/></three><four k='1' j='0'><c x='1'/></four>"
                             "<five k='1'><c x='1'/><c/></five><six k='1' inherite='one'><c x='1'/></six></r>");
    CLoader loader(false);
    loader.LoadFile(file);
    // Equals compares attributes and children deeply but ignores element names, so one equals two
    // even though their child names also differ (c and d).
    const CTemplate* one = loader.GetTemplate("one");
    EXPECT_TRUE(one->Equals(*loader.GetTemplate("two")));
    // three differs in a child's value, four by an extra attribute, five by an extra child, and
    // six by its inherite link and what that brings in.
    for (const char* other : {"three", "four", "five", "six"})
        EXPECT_FALSE(one->Equals(*loader.GetTemplate(other))) << other;
}

}  // namespace
