// Archives of the framework's widgets, pictures and particles: the byte layout
// of the value types, every export name, a round trip of a tree that holds
// every framework class, and damaged archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/serialization/extended_type_info.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "engine/base/ArchiveReader.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/graphics/ParticleArchive.h"
#include "framework/graphics/tests/ParticleTestSupport.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/gui/widgets/WidgetArchive.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"
#include "platform/testing/MessageBoxRecorder.h"

using namespace wv::gui;
using namespace wv::graphics;
using Brisk::ReadArchive;
using Brisk::WriteArchive;

namespace {

// The archive of `value` without the header.
template <class T>
std::string BareBytes(const T& value) {
    std::ostringstream out;
    {
        // Without the archive header the bytes end with the value's own fields, which Tail reads
        // straight from the end; the inner scope ends the writer before the string is taken.
        Brisk::ArchiveWriter ar(out, boost::archive::no_header);
        ar << value;
    }
    return out.str();
}

// Reads the last `count` values of type T from the end of `bytes`, in the machine's own byte
// order. `bytes` must hold at least count * sizeof(T) bytes. For Color(1, 2, 3, 4) and count 4 it
// copies the last 16 bytes into four ints.
template <class T>
std::vector<T> Tail(const std::string& bytes, size_t count) {
    std::vector<T> values(count);
    std::memcpy(values.data(), bytes.data() + bytes.size() - count * sizeof(T), count * sizeof(T));
    return values;
}

// Gives std::string::npos when `text` does not occur; otherwise gives the offset of its first
// occurrence.
size_t Find(const std::string& bytes, const std::string& text) { return bytes.find(text); }

// Name given to the general Lua machine that ArchivedTree makes.
const char* const kGeneral = "general lua machine";

}  // namespace

TEST(FrameworkArchive, ValueTypesWriteTheirFieldsInTheirOwnOrder) {
    // The fourth constructor argument comes out first: the colour is written alpha first, then
    // red, green and blue, so (1, 2, 3, 4) ends with the ints 4, 1, 2, 3.
    EXPECT_EQ(Tail<int>(BareBytes(Brisk::Color(1, 2, 3, 4)), 4), (std::vector<int>{4, 1, 2, 3}));
    CInsets insets;
    insets.left = 1, insets.right = 2, insets.top = 3, insets.bottom = 4;
    // The fields are set as left 1, right 2, top 3, bottom 4, but written left, top, right,
    // bottom, giving 1, 3, 2, 4; a writer that kept declaration order would fail here.
    EXPECT_EQ(Tail<float>(BareBytes(insets), 4), (std::vector<float>{1, 3, 2, 4}));
    EXPECT_EQ(Tail<int>(BareBytes(Brisk::Rect(5, 6, 7, 8)), 4), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(Tail<float>(BareBytes(Brisk::BriskVector2(1.5f, -2)), 2), (std::vector<float>{1.5f, -2}));

    // The full archives, header included, read back into equal values.
    CInsets back;
    ReadArchive(WriteArchive(insets), back);
    EXPECT_EQ(back, insets);
    Brisk::Color color;
    ReadArchive(WriteArchive(Brisk::Color(1, 2, 3, 4)), color);
    EXPECT_EQ(color, Brisk::Color(1, 2, 3, 4));
}

TEST(FrameworkArchive, PicturesAndFontsAreLookedUpAgainByIdAndUnknownIdsGiveNone) {
    ptest::TestResources resources;
    CImage image("red");
    image.SetSourceRect(Brisk::Rect(1, 1, 2, 2));
    image.SetAngle(0.5f);
    image.SetColor(Brisk::Color(9, 8, 7, 6));
    CImage back;
    ReadArchive(WriteArchive(image), back);
    // The picture read back is the resource's own image found again by its id, compared by
    // pointer.
    EXPECT_EQ(back.GetImagePointer(), resources.Image("red"));
    EXPECT_EQ(back.GetSourceRect(), Brisk::Rect(1, 1, 2, 2));
    EXPECT_EQ(back.GetAngle(), 0.5f);
    EXPECT_EQ(back.GetColor(), Brisk::Color(9, 8, 7, 6));

    CFont font("test");
    CFont fontBack;
    ReadArchive(WriteArchive(font), fontBack);
    EXPECT_NE(fontBack.GetFont(), nullptr);
    EXPECT_EQ(fontBack.GetFontId(), "test");

    // Ids the resources do not know read back as no picture and no font.
    const CImage unknown("missing");
    const CFont unknownFont("missing");
    // Starts with a picture already set, so that reading an unknown id is seen to clear it to none
    // rather than leave it as it was.
    CImage unknownBack(static_cast<Brisk::Image*>(resources.Image("red")));
    // Likewise starts with a font set, to see it cleared.
    CFont unknownFontBack("test");
    EXPECT_NO_THROW(ReadArchive(WriteArchive(unknown), unknownBack));
    EXPECT_NO_THROW(ReadArchive(WriteArchive(unknownFont), unknownFontBack));
    EXPECT_EQ(unknownBack.GetImagePointer(), nullptr);
    EXPECT_EQ(unknownBack.GetImageId(), "missing");
    EXPECT_EQ(unknownFontBack.GetFont(), nullptr);

    // So do all ids while no resource manager is set.
    const std::string imageBytes = WriteArchive(image), fontBytes = WriteArchive(font);
    // The global resource manager is taken away only for the two reads and put back before any
    // check; EXPECT macros do not leave the test, so the restore is always reached.
    Brisk::ResourceManager* saved = g_ResourceManager;
    g_ResourceManager = nullptr;
    CImage lost;
    CFont lostFont;
    EXPECT_NO_THROW(ReadArchive(imageBytes, lost));
    EXPECT_NO_THROW(ReadArchive(fontBytes, lostFont));
    g_ResourceManager = saved;
    EXPECT_EQ(lost.GetImagePointer(), nullptr);
    // The id survives even though no picture was found for it.
    EXPECT_EQ(lost.GetImageId(), "red");
    EXPECT_EQ(lostFont.GetFont(), nullptr);
}

// Every exported class is registered under its name (the linker kept it) and
// one object of it goes through an archive as itself.
TEST(FrameworkArchive, EveryExportedClassIsRegisteredAndArchivesAsItself) {
    // Each exported class is checked through the pointer type the program holds it by: widgets
    // through CBaseWidget, particles through node, emitter or action pointers.
    ptest::TestResources resources;
    using Widget = std::shared_ptr<CBaseWidget>;
    const std::vector<std::pair<std::string, std::function<Widget()>>> widgets = {
        {"wv::gui::CWidgetComposition", [] { return std::make_shared<CWidgetComposition>(); }},
        {"wv::gui::CBriskWidgetAgent", [] { return std::make_shared<CBriskWidgetAgent>(); }},
        {"wv::gui::CLabelWidget", [] { return std::make_shared<CLabelWidget>(); }},
        {"wv::gui::CImageWidget", [] { return std::make_shared<CImageWidget>(); }},
        {"wv::gui::CButtonWidget", [] { return std::make_shared<CButtonWidget>(); }},
        {"wv::gui::CHyperlinkWidget", [] { return std::make_shared<CHyperlinkWidget>(); }},
        {"wv::gui::CBaseWindow", [] { return std::make_shared<CBaseWindow>(); }},
        {"wv::gui::CEditWidget", [] { return std::make_shared<CEditWidget>(); }},
        {"wv::gui::CLuaWindow", [] { return std::make_shared<CLuaWindow>(); }},
        {"wv::gui::CScrollWidget", [] { return std::make_shared<CScrollWidget>(); }},
        {"wv::gui::CSliderWidget", [] { return std::make_shared<CSliderWidget>(); }},
        {"wv::gui::CSliderWidget::CThumbImage", [] { return std::make_shared<CSliderWidget::CThumbImage>(); }},
        {"wv::gui::CSliderWidget::CSliderImage", [] { return std::make_shared<CSliderWidget::CSliderImage>(); }},
        {"wv::gui::CCheckboxWidget", [] { return std::make_shared<CCheckboxWidget>(); }},
        {"wv::gui::CCheckboxWidget::CCheckboxLabel",
         [] { return std::make_shared<CCheckboxWidget::CCheckboxLabel>(); }},
        {"wv::gui::CListWidget", [] { return std::make_shared<CListWidget>(); }},
        {"wv::gui::CFlashHintWidget", [] { return std::make_shared<CFlashHintWidget>(); }},
        {"wv::gui::CFlashWidget", [] { return std::make_shared<CFlashWidget>(); }},
        {"wv::gui::CParticleWidget", [] { return std::make_shared<CParticleWidget>(); }},
    };
    const std::vector<std::pair<std::string, std::function<ParticleNodePtr()>>> nodes = {
        {"wv::graphics::CParticleNode", [] { return std::make_shared<CParticleNode>(); }},
        {"wv::graphics::CTextParticleNode", [] { return std::make_shared<CTextParticleNode>(); }},
        {"wv::graphics::CShapeParticleNode", [] { return std::make_shared<CShapeParticleNode>(); }},
    };
    const std::vector<std::pair<std::string, std::function<ParticleEmitterPtr()>>> emitters = {
        {"wv::graphics::CParticleEmitter", [] { return std::make_shared<CParticleEmitter>(); }},
        {"wv::graphics::CLuaEmitter", [] { return std::make_shared<CLuaEmitter>(); }},
        {"wv::graphics::CLuaParamStringEmitter", [] { return std::make_shared<CLuaParamStringEmitter>(); }},
    };
    const std::vector<std::pair<std::string, std::function<ParticleActionPtr()>>> actions = {
        {"wv::graphics::CParticleAction", [] { return std::make_shared<CParticleAction>(); }},
        {"wv::graphics::CBezierMoveAction", [] { return std::make_shared<CBezierMoveAction>(); }},
        {"wv::graphics::CShapeAmuletMoveAction", [] { return std::make_shared<CShapeAmuletMoveAction>(); }},
        {"wv::graphics::CColorAction", [] { return std::make_shared<CColorAction>(); }},
        {"wv::graphics::CDieOnChildDiesAction", [] { return std::make_shared<CDieOnChildDiesAction>(); }},
        {"wv::graphics::CSpiralMoveAction", [] { return std::make_shared<CSpiralMoveAction>(); }},
        {"wv::graphics::CFadeAction", [] { return std::make_shared<CFadeAction>(); }},
        {"wv::graphics::CChangeSizeAction", [] { return std::make_shared<CChangeSizeAction>(); }},
        {"wv::graphics::CCycleFadeAction", [] { return std::make_shared<CCycleFadeAction>(); }},
        {"wv::graphics::CLuaAction", [] { return std::make_shared<CLuaAction>(); }},
        {"wv::graphics::CLuaStringAction", [] { return std::make_shared<CLuaStringAction>(); }},
        {"wv::graphics::CMaskMoveAction", [] { return std::make_shared<CMaskMoveAction>(); }},
        {"wv::graphics::CMoveAction", [] { return std::make_shared<CMoveAction>(); }},
        {"wv::graphics::CLineMoveAction", [] { return std::make_shared<CLineMoveAction>(); }},
        {"wv::graphics::CRotateAction", [] { return std::make_shared<CRotateAction>(); }},
        {"wv::graphics::CScaleAction", [] { return std::make_shared<CScaleAction>(); }},
    };

    // The name is written for an object of a class derived from the pointer's.
    auto check = [](const std::string& name, const auto& original) {
        // The trace names the class on any failure inside the lambda.
        SCOPED_TRACE(name);
        // find by export name gives null when the class was never registered under that name.
        EXPECT_NE(boost::serialization::extended_type_info::find(name.c_str()), nullptr);
        const std::string bytes = WriteArchive(original);
        // `root` is true when the object's class is the pointer's own class. Then no export name
        // is expected in the bytes; for a derived class it must be. For example, a CParticleNode
        // through ParticleNodePtr is root, while a CLuaEmitter through ParticleEmitterPtr is not.
        const bool root = typeid(*original) == typeid(typename std::decay_t<decltype(original)>::element_type);
        EXPECT_EQ(Find(bytes, name) != std::string::npos, !root);
        // An empty pointer of the same type, to be filled by reading.
        std::decay_t<decltype(original)> back;
        ReadArchive(bytes, back);
        ASSERT_NE(back, nullptr);
        // The reader must make the same class as the writer wrote, not the pointer's base class.
        EXPECT_EQ(typeid(*back), typeid(*original));
    };
    for (const auto& [name, make] : widgets) check(name, make());
    for (const auto& [name, make] : nodes) check(name, make());
    for (const auto& [name, make] : emitters) check(name, make());
    for (const auto& [name, make] : actions) check(name, make());

    // A picture is archived by value; its export name is registered all the same.
    EXPECT_NE(boost::serialization::extended_type_info::find("wv::gui::CImage"), nullptr);
    // Through a pointer of its own class the picture is root, so its name is not written, but the
    // read must still give the same resource image.
    auto image = std::make_shared<CImage>("red");
    std::shared_ptr<CImage> imageBack;
    ReadArchive(WriteArchive(image), imageBack);
    ASSERT_NE(imageBack, nullptr);
    EXPECT_EQ(imageBack->GetImagePointer(), resources.Image("red"));
}

namespace {

// A root holding every framework widget class and, in a particle widget, every
// particle node, emitter and action class.
class ArchivedTree : public ::testing::Test {
protected:
    // Builds a tree in which every framework widget class, and in the particle widget every node,
    // emitter and action class, occurs at least once.
    void SetUp() override {
        general = std::make_unique<wv::lua::CLua>(kGeneral, false);
        root = std::make_shared<CBriskWidgetAgent>();
        root->SetId("root");
        CFont font("test");
        CImage red("red"), blue("blue");

        // Holds the general machine and two handlers, so the machine reference and the handlers go
        // through the archive.
        window = std::make_shared<CLuaWindow>(general.get(), red, "window", 2);
        window->SetUpdateHandler("on_update");
        window->SetActionHandler("on_pressed", "ok", "pressed");
        root->AddWidget(window);
        // A window with no machine, which must read back with none.
        root->AddWidget(std::make_shared<CLuaWindow>(nullptr, blue, "bare window", 1));

        window->AddWidget(std::make_shared<CLabelWidget>(font, "Hello\nthere", 0, "label", 1));
        window->AddWidget(std::make_shared<CImageWidget>("red", "picture", 3));
        window->AddWidget(std::make_shared<CButtonWidget>(red, font, "OK", "ok", 4));
        window->AddWidget(std::make_shared<CHyperlinkWidget>(font, "link", "link", 5));
        window->AddWidget(std::make_shared<CEditWidget>("typed", red, font, CInsets(1, 2, 3, 4), "edit", 6));
        // Kept in a member so that TheSliderWritesItsCaptionBeforeItsOwnFields can write the
        // slider alone.
        slider = std::make_shared<CSliderWidget>(red, blue, font, "volume", CInsets(1, 1, 1, 1), "slider", 7);
        window->AddWidget(slider);
        window->AddWidget(std::make_shared<CScrollWidget>(red, blue, red, blue, "scroll", 8));
        auto list = std::make_shared<CListWidget>();
        list->AddLine("one");
        list->AddLine("two");
        window->AddWidget(list);
        // Kept so that tests can find the check box without searching the tree.
        checkbox = std::make_shared<CCheckboxWidget>(red, font, "sound", "check", 9);
        window->AddWidget(checkbox);
        window->AddWidget(std::make_shared<CBaseWindow>(blue, "plain window", 10));
        window->AddWidget(std::make_shared<CFlashWidget>("", "flash", 11));
        window->AddWidget(std::make_shared<CFlashHintWidget>(red, blue, blue, "", general.get(), "hint", 12));

        auto particles = std::make_shared<CParticleWidget>("particles", 13);
        // The node is given a Lua emitter, and the loop below gives it one action of each action
        // class.
        auto node = std::make_shared<CParticleNode>(std::make_shared<CLuaEmitter>(general.get(), "emit", 5.0f), true);
        for (ParticleActionPtr action : std::vector<ParticleActionPtr>{
                 std::make_shared<CMoveAction>(), std::make_shared<CDieOnChildDiesAction>(),
                 std::make_shared<CLineMoveAction>(Brisk::BriskVector2(1, 2), Brisk::BriskVector2(3, 4)),
                 std::make_shared<CChangeSizeAction>(Brisk::BriskVector2(1, 1), Brisk::BriskVector2(2, 2)),
                 std::make_shared<CRotateAction>(2.0f), std::make_shared<CMaskMoveAction>(7),
                 std::make_shared<CFadeAction>(255, 0), std::make_shared<CCycleFadeAction>(10.0f, 200.0f),
                 std::make_shared<CScaleAction>(1.0f, 3.0f),
                 std::make_shared<CColorAction>(Brisk::Color(1, 2, 3), Brisk::Color(4, 5, 6), 100.0f),
                 std::make_shared<CBezierMoveAction>(Brisk::BriskVector2(0, 0), Brisk::BriskVector2(1, 0),
                                                     Brisk::BriskVector2(1, 1), Brisk::BriskVector2(0, 1)),
                 std::make_shared<CShapeAmuletMoveAction>(Brisk::BriskVector2(0, 0), Brisk::BriskVector2(2, 0),
                                                          Brisk::BriskVector2(2, 2), Brisk::BriskVector2(0, 2)),
                 std::make_shared<CSpiralMoveAction>(Brisk::BriskVector2(5, 5), Brisk::BriskVector2(9, 5), 1.0f,
                                                     false),
                 std::make_shared<CLuaAction>(general.get(), "act"),
                 std::make_shared<CLuaStringAction>(general.get(), "x = 1")})
            node->AddAction(action);
        // The two child particles cover the text and the shape node classes, with the parameter
        // emitter and the plain emitter.
        node->InsertParticle(std::make_shared<CTextParticleNode>(
            std::make_shared<CLuaParamStringEmitter>(general.get(), "emit", "p", 1.0f), "Hi", "test", false));
        node->InsertParticle(std::make_shared<CShapeParticleNode>(std::make_shared<CParticleEmitter>(), 3,
                                                                  Brisk::Color(10, 20, 30), false));
        particles->AddParticleNode(node);
        window->AddWidget(particles);
    }

    // Reads into an empty pointer, so the result is wholly the tree in the bytes.
    std::shared_ptr<CBriskWidgetAgent> Read(const std::string& bytes) {
        std::shared_ptr<CBriskWidgetAgent> back;
        ReadArchive(bytes, back);
        return back;
    }

    // Members are destroyed in reverse order, so the tree, machine and window pointers go before
    // the services and resources declared above them.
    platform::MessageBoxRecorder boxes;
    ptest::TestResources resources;
    ptest::FakeGameServices services;
    std::unique_ptr<wv::lua::CLua> general;
    std::shared_ptr<CBriskWidgetAgent> root;
    std::shared_ptr<CLuaWindow> window;
    std::shared_ptr<CSliderWidget> slider;
    std::shared_ptr<CCheckboxWidget> checkbox;
};

// Same classes, ids and order below `a` and `b`; every child of the restored
// tree points back at its restored composition.
void ExpectSameTree(const CWidgetComposition& a, const CWidgetComposition& b) {
    // ASSERT here leaves only this function. The children of `a` and `b` are walked side by side,
    // and compositions are descended into.
    ASSERT_EQ(a.GetChildren().size(), b.GetChildren().size()) << a.GetId();
    auto ia = a.GetChildren().begin();
    for (const auto& child : b.GetChildren()) {
        const CBaseWidget& original = **ia++;
        EXPECT_EQ(typeid(*child), typeid(original));
        EXPECT_EQ(child->GetId(), original.GetId());
        EXPECT_EQ(child->GetRect(), original.GetRect());
        // Each restored child must point back at the restored parent `b`, not at the original.
        EXPECT_EQ(child->GetParent(), &b) << child->GetId();
        auto* composition = dynamic_cast<const CWidgetComposition*>(child.get());
        if (composition) ExpectSameTree(dynamic_cast<const CWidgetComposition&>(original), *composition);
    }
}

// Gives null both when no widget has `id` and when the widget found is of another class.
template <class T>
std::shared_ptr<T> Child(const CWidgetComposition& c, const std::string& id) {
    return std::dynamic_pointer_cast<T>(c.FindWidget(id));
}

}  // namespace

// Round trip of the whole tree: same shape, same bytes when written again, and objects shared
// between two places still shared.
TEST_F(ArchivedTree, ReadsBackTheSameTreeWithSharedObjectsStillShared) {
    const std::string bytes = WriteArchive(root);
    const auto back = Read(bytes);
    ASSERT_NE(back, nullptr);
    ExpectSameTree(*root, *back);
    // Writing the restored tree gives the same bytes: every field was read back.
    EXPECT_EQ(WriteArchive(back), bytes);

    const auto window2 = Child<CLuaWindow>(*back, "window");
    ASSERT_NE(window2, nullptr);
    // The machine comes back as the same live general machine, found again, not a new one.
    EXPECT_EQ(window2->GetLuaMachine(), general.get());
    EXPECT_EQ(Child<CLuaWindow>(*back, "bare window")->GetLuaMachine(), nullptr);

    // The slider's caption is one object in its field and in its child list.
    const auto slider2 = Child<CSliderWidget>(*window2, "slider");
    ASSERT_NE(slider2, nullptr);
    ASSERT_NE(slider2->GetLabel(), nullptr);
    // The caption is counted exactly once among the slider's children, so the field and the child
    // list hold one object, not two copies.
    EXPECT_EQ(std::count(slider2->GetChildren().begin(), slider2->GetChildren().end(), slider2->GetLabel()), 1);
    // The check box's caption sits in the check box's parent: one object in
    // both places, pointing at the restored check box.
    const auto check2 = Child<CCheckboxWidget>(*window2, "check");
    ASSERT_NE(check2, nullptr);
    ASSERT_NE(check2->GetLabel(), nullptr);
    EXPECT_EQ(check2->GetLabel()->GetOwner(), check2.get());
    int captions = 0;
    // Counts how many of the window's children are the check box's caption object.
    for (const auto& child : window2->GetChildren()) captions += child == check2->GetLabel();
    EXPECT_EQ(captions, 1);

    // Text and shape pictures are rendered again; the machine is found again.
    const auto particles = Child<CParticleWidget>(*window2, "particles");
    ASSERT_NE(particles, nullptr);
    const ParticleNodePtr node = particles->GetParticleNode(0);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetParticleNumber(), 2);
    auto text = std::dynamic_pointer_cast<CTextParticleNode>(node->GetParticle(0));
    auto shape = std::dynamic_pointer_cast<CShapeParticleNode>(node->GetParticle(1));
    ASSERT_TRUE(text && shape);
    // Text particles get their picture rendered again when read, and that rendered image is the
    // one the node draws.
    EXPECT_NE(text->GetRenderedImage(), nullptr);
    EXPECT_EQ(text->GetImage().GetImagePointer(), static_cast<const Brisk::Image*>(text->GetRenderedImage()));
    EXPECT_NE(shape->GetRenderedImage(), nullptr);
    auto emitter = std::dynamic_pointer_cast<CLuaEmitter>(node->GetEmitter());
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->machine.Get(), general.get());
}

// The machine is destroyed between writing and reading, so its reference cannot be found again and
// must read back as none.
TEST_F(ArchivedTree, MachinesThatAreGoneReadBackAsNone) {
    const std::string bytes = WriteArchive(root);
    general.reset();
    const auto back = Read(bytes);
    EXPECT_EQ(Child<CLuaWindow>(*back, "window")->GetLuaMachine(), nullptr);
}

TEST_F(ArchivedTree, TheSliderWritesItsCaptionBeforeItsOwnFields) {
    const std::string bytes = WriteArchive(std::shared_ptr<CBaseWidget>(slider));
    // Both offsets are the first occurrence; the caption text must come before the slider's own
    // id.
    const size_t caption = Find(bytes, "volume");
    const size_t ownId = Find(bytes, "slider");
    ASSERT_NE(caption, std::string::npos);
    ASSERT_NE(ownId, std::string::npos);
    EXPECT_LT(caption, ownId);
}

// Every shorter piece of a valid archive is an error, and the tree in memory
// stays as it was.
TEST_F(ArchivedTree, EveryTruncationIsAnErrorAndLeavesTheTreeInMemory) {
    // Tries every proper prefix, from 0 bytes up to one byte short of the whole archive.
    const std::string bytes = WriteArchive(root);
    std::shared_ptr<CBriskWidgetAgent> kept = root;
    for (size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_ANY_THROW(ReadArchive(bytes.substr(0, length), kept)) << "length " << length;
        // A failed read must not replace the target pointer. After the first replacement the loop
        // stops rather than report every later length.
        if (kept != root) {
            ADD_FAILURE() << "replaced at length " << length;
            break;
        }
    }
    // The original root still has its two windows.
    EXPECT_EQ(root->GetChildren().size(), 2u);
}

// A length or count beyond the end of the archive is refused before anything
// is allocated for it.
TEST_F(ArchivedTree, LengthsAndCountsBeyondTheArchiveAreRefused) {
    // The 8 bytes just before the label's text are taken as its length. Setting them to 2^60
    // claims far more bytes than the archive holds.
    std::string bytes = WriteArchive(root);
    const size_t text = Find(bytes, "Hello\nthere");
    ASSERT_NE(text, std::string::npos);
    const uint64_t huge = uint64_t(1) << 60;
    std::string longText = bytes;
    std::memcpy(&longText[text - 8], &huge, 8);
    std::shared_ptr<CBriskWidgetAgent> kept = root;
    EXPECT_THROW(ReadArchive(longText, kept), Brisk::ArchiveDamaged);
    // The refused read leaves the target as it was.
    EXPECT_EQ(kept, root);

    // A collection's count.
    std::vector<std::string> lines = {"a", "b"};
    std::string list = WriteArchive(lines);
    // The last 8-byte 2 in the archive is the vector's count; the lengths of "a" and "b" after it
    // are 1, so they cannot match.
    const size_t count = list.rfind(std::string("\x02\0\0\0\0\0\0\0", 8));
    ASSERT_NE(count, std::string::npos);
    std::memcpy(&list[count], &huge, 8);
    // The target holds a value of its own, so a read that failed part way would be seen to change
    // it.
    std::vector<std::string> keptLines = {"kept"};
    EXPECT_THROW(ReadArchive(list, keptLines), Brisk::ArchiveDamaged);
    EXPECT_EQ(keptLines, std::vector<std::string>{"kept"});
}

// A truth value is stored as one byte, 0 or 1; any other byte is refused.
TEST(FrameworkArchive, ATruthValueOtherThanZeroOrOneIsRefused) {
    for (const bool value : {false, true}) {
        // Starting from the other value shows that the read really set it.
        bool read = !value;
        ReadArchive(WriteArchive(value), read);
        EXPECT_EQ(read, value);
    }
    std::string bytes = WriteArchive(true);
    // The truth value is the archive's last byte.
    ASSERT_EQ(bytes.back(), '\x01');
    // Any byte but 0 and 1 must be refused; 55 is one such byte.
    bytes.back() = 55;
    bool kept = false;
    EXPECT_THROW(ReadArchive(bytes, kept), Brisk::ArchiveDamaged);
}

// A saved game is outside input: its Lua text is kept but runs only when the
// reader trusts the archive.
TEST_F(ArchivedTree, LuaTextFromAnArchiveRunsOnlyWhenTrusted) {
    // Running the code increments the global `ran` by one, so the count of runs can be read back.
    auto action = std::make_shared<CLuaStringAction>(general.get(), "ran = (ran or 0) + 1");
    const std::string bytes = WriteArchive(std::shared_ptr<CParticleAction>(action));
    // lua_tonumber gives 0 for a nil global, so before any run this reads 0.
    auto ran = [this] {
        lua_getglobal(general->GetState(), "ran");
        const double v = lua_tonumber(general->GetState(), -1);
        lua_pop(general->GetState(), 1);
        return v;
    };
    CParticleNode node;
    // Untrusted comes first. Its run must leave `ran` at 0, and the trusted run then makes it 1.
    // In the other order the untrusted check would already see 1.
    for (bool trusted : {false, true}) {
        std::shared_ptr<CParticleAction> back;
        // The third argument says whether the reader trusts the archive.
        ReadArchive(bytes, back, trusted);
        auto* read = dynamic_cast<CLuaStringAction*>(back.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->code, "ran = (ran or 0) + 1");
        EXPECT_EQ(read->IsInert(), !trusted);
        // Do is called in both cases; only the trusted copy may run the text.
        read->Do(node, 10.0f);
        EXPECT_EQ(ran(), trusted ? 1.0 : 0.0);
    }
    // The inert action still writes its text.
    std::shared_ptr<CParticleAction> back;
    // Read without the trust argument; writing it again must still give the same bytes, text
    // included.
    ReadArchive(bytes, back);
    EXPECT_EQ(WriteArchive(back), bytes);
}

// A saved game may name any function of the scripts in its Lua actions and
// emitters; read from it, they call only what the scripts list for that role
// of a particle (the older list counts for both).
TEST_F(ArchivedTree, FunctionsNamedByAnArchiveAreCalledOnlyWhenListedForParticles) {
    // Registers CParticleNode with luabind on the general machine's state before any particle
    // function is called.
    luabind::module(general->GetState())[luabind::class_<CParticleNode, ParticleNodePtr>("CParticleNode")];
    // `sparkle` is listed for actions only in saved_particle_functions. `old_sparkle` is in the
    // older particle_functions, which counts for both roles. `on_menu_quit` is listed nowhere.
    ASSERT_TRUE(general->RunString("quits, sparkles = 0, 0\n"
                                   "function on_menu_quit() quits = quits + 1 end\n"
                                   "function sparkle() sparkles = sparkles + 1 end\n"
                                   "function old_sparkle() sparkles = sparkles + 1 end\n"
                                   "saved_particle_functions = { actions = {'sparkle'} }\n"
                                   "particle_functions = { old_sparkle = true, on_menu_play = false }"));
    auto count = [this](const char* name) {
        lua_getglobal(general->GetState(), name);
        const double v = lua_tonumber(general->GetState(), -1);
        lua_pop(general->GetState(), 1);
        return v;
    };
    // A node with a plain emitter and one Lua action naming `function`.
    auto withAction = [this](const std::string& function) {
        auto node = std::make_shared<CParticleNode>(std::make_shared<CParticleEmitter>(), true);
        node->AddAction(std::make_shared<CLuaAction>(general.get(), function));
        return node;
    };
    // `listed` says whether the node may call its function even when read untrusted.
    struct Case {
        const char* name;
        ParticleNodePtr node;
        bool listed;
    } cases[] = {
        {"action", withAction("on_menu_quit"), false},
        {"emitter",
         std::make_shared<CParticleNode>(std::make_shared<CLuaEmitter>(general.get(), "on_menu_quit", 0.0f), true),
         false},
        {"parameter emitter",
         std::make_shared<CParticleNode>(
             std::make_shared<CLuaParamStringEmitter>(general.get(), "on_menu_quit", "p", 0.0f), true),
         false},
        {"a listed name with more after a zero byte", withAction(std::string("sparkle\0x", 9)), false},
        {"a listed action", withAction("sparkle"), true},
        {"an action's name as an emitter",
         std::make_shared<CParticleNode>(std::make_shared<CLuaEmitter>(general.get(), "sparkle", 0.0f), true), false},
        {"a name of the older list", withAction("old_sparkle"), true},
        {"a name of the older list as an emitter",
         std::make_shared<CParticleNode>(std::make_shared<CLuaEmitter>(general.get(), "old_sparkle", 0.0f), true),
         true},
    };
    for (const Case& c : cases) {
        for (const bool trusted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (trusted ? ", trusted" : ""));
            ParticleNodePtr back;
            // Each case is read both untrusted and trusted; trusted reading allows any function.
            ReadArchive(WriteArchive(c.node), back, trusted);
            ASSERT_NE(back, nullptr);
            // Counts before the run, so only this case's calls are measured.
            const double quits = count("quits"), sparkles = count("sparkles");
            const size_t boxesBefore = boxes.Count();
            ::testing::internal::CaptureStderr();
            back->Start();
            // Three updates of 10 are expected to make three calls when calls are allowed.
            for (int i = 0; i < 3; ++i) back->Update(10.0f);
            const std::string said = ::testing::internal::GetCapturedStderr();
            const bool calls = c.listed || trusted;
            // A case calls either on_menu_quit or one of the sparkle functions, so the two
            // increases are summed.
            EXPECT_EQ(count("quits") - quits + count("sparkles") - sparkles, calls ? 3.0 : 0.0);
            // Nothing is said exactly when the function is called.
            EXPECT_EQ(said.empty(), calls) << said;
            // A refusal is reported only on standard error; no message box appears.
            EXPECT_EQ(boxes.Count(), boxesBefore);  // no call failed
            if (!calls) {
                // Three updates give a single line of refusal, not one per update.
                EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;  // told once
                EXPECT_NE(
                    said.find("is not one of the functions the scripts list for it in saved_particle_functions"),
                    std::string::npos)
                    << said;
            }
        }
    }
}
