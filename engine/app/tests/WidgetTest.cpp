// The widget tree without input: hit tests, tree membership, invalidation and
// occlusion, colours, coordinates and the text and digit helpers.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/tests/WidgetTestSupport.h"
#include "engine/graphics/Font.h"

using namespace widgettest;
using Brisk::Color;
using Brisk::Rect;

namespace {

TEST(ClickCodeTest, CodesGiveButtonCountAndBit) {
    struct Case {
        int code, button, count, bit;
    } cases[] = {
        {1, Brisk::BUTTON_LEFT, 1, 1},  {2, Brisk::BUTTON_LEFT, 2, 1},    {0, Brisk::BUTTON_LEFT, 0, 1},
        {-1, Brisk::BUTTON_RIGHT, 1, 2}, {-2, Brisk::BUTTON_RIGHT, 2, 2}, {3, Brisk::BUTTON_MIDDLE, 1, 4},
    };
    for (const Case& c : cases) {
        int button = -9, count = -9;
        Brisk::ClickCodeToButton(c.code, button, count);
        EXPECT_EQ(button, c.button) << c.code;
        EXPECT_EQ(count, c.count) << c.code;
        EXPECT_EQ(WidgetManager::ButtonBitOf(c.code), c.bit) << c.code;
    }
}

// manager
//   A (10,10 100x100)
//     B (20,20 30x30)          screen 30..60
//       C (5,5 10x10)          screen 35..45
//     D (150,0 10x10)          outside A, screen 160..170 x 10..20
//   E (200,200 50x50)
class HitTestTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetScreenSize(800, 600);
        manager.AppendChild(&a);
        a.AppendChild(&b);
        b.AppendChild(&c);
        a.AppendChild(&d);
        manager.AppendChild(&e);
    }
    Widget* At(int x, int y, bool* inside = nullptr, int* lx = nullptr, int* ly = nullptr) {
        return manager.FindWidgetAt(x, y, Brisk::CAPABILITY_DEFAULT, inside, lx, ly);
    }
    Log log;
    WidgetManager manager{nullptr};
    FakeWidget a{"A", &log, 10, 10, 100, 100}, b{"B", &log, 20, 20, 30, 30}, c{"C", &log, 5, 5, 10, 10},
        d{"D", &log, 150, 0, 10, 10}, e{"E", &log, 200, 200, 50, 50};
};

TEST_F(HitTestTest, FindsTheDeepestWidgetWithLocalCoordinates) {
    struct Case {
        int x, y;
        Widget* expect;
        int lx, ly;
    } cases[] = {
        {36, 37, &c, 1, 2},    // through A and B into C
        {31, 31, &b, 1, 1},    // B outside C
        {15, 15, &a, 5, 5},    // A only
        {165, 12, &d, 5, 2},   // a child outside its parent's bounds
        {210, 220, &e, 10, 20},
        {109, 109, &a, 99, 99},  // last pixel inside
    };
    for (const Case& k : cases) {
        bool inside = false;
        int lx = -1, ly = -1;
        EXPECT_EQ(At(k.x, k.y, &inside, &lx, &ly), k.expect) << k.x << "," << k.y;
        EXPECT_TRUE(inside);
        EXPECT_EQ(lx, k.lx);
        EXPECT_EQ(ly, k.ly);
    }
    bool inside = true;
    EXPECT_EQ(At(110, 110, &inside), nullptr);  // one past A's edge
    EXPECT_FALSE(inside);
    EXPECT_EQ(At(5, 5), nullptr);
}

TEST_F(HitTestTest, FlagsShapeTheHitTest) {
    // An inactive widget stops the search: nothing behind it is found.
    b.SetInactive(true);
    bool inside = false;
    EXPECT_EQ(At(31, 31, &inside), nullptr);
    EXPECT_TRUE(inside);
    EXPECT_EQ(At(36, 36), &c) << "an inactive parent does not hide its active children";
    b.SetInactive(false);

    // A pointer-invisible widget is never the result; its children still are.
    b.SetPointerVisible(false);
    EXPECT_EQ(At(31, 31), &a);
    EXPECT_EQ(At(36, 36), &c);
    b.SetPointerVisible(true);

    // Insets shrink the hit area.
    b.SetInsets(2, 3, 4, 5);
    EXPECT_EQ(At(31, 33), &a);
    EXPECT_EQ(At(32, 32), &a);
    EXPECT_EQ(At(32, 33), &b);
    EXPECT_EQ(At(55, 54), &b);
    EXPECT_EQ(At(56, 54), &a);
    EXPECT_EQ(At(55, 55), &a);
    b.SetInsets(0, 0, 0, 0);

    // HitsPoint refuses: the search goes on behind.
    b.hits = [](int x, int) { return x >= 10; };
    EXPECT_EQ(At(31, 31), &a);
    EXPECT_EQ(At(41, 51), &b);
    b.hits = nullptr;

    // Hidden widgets and their subtrees are skipped.
    b.SetShown(false);
    EXPECT_EQ(At(36, 36), &a);
    b.SetShown(true);

    // Without the pointer bit nothing is found.
    EXPECT_EQ(manager.FindWidgetAt(36, 36, Brisk::CAPABILITY_DEFAULT & ~Brisk::CAPABILITY_POINTER), nullptr);
}

TEST_F(HitTestTest, ModalWidgetHidesTheWidgetsBehindIt) {
    manager.PushModal(&e);
    EXPECT_EQ(At(15, 15), nullptr);
    EXPECT_EQ(At(210, 210), &e);
    manager.PopModal(&e);
    EXPECT_EQ(At(15, 15), &a);
}

TEST_F(HitTestTest, IsBehindFollowsDepthFirstOrder) {
    struct Case {
        const Widget *first, *second;
        bool behind, done;
    } cases[] = {
        {&c, &e, true, true}, {&e, &c, false, true}, {&a, &c, true, true},
        {&c, &d, true, true}, {&d, &c, false, true},
    };
    for (const Case& k : cases) {
        bool done = false;
        EXPECT_EQ(manager.IsBehind(k.first, k.second, done), k.behind);
        EXPECT_EQ(done, k.done);
    }
    FakeWidget stranger("S", &log);
    bool done = false;
    EXPECT_FALSE(manager.IsBehind(&stranger, &stranger, done));
    EXPECT_FALSE(done);
}

TEST_F(HitTestTest, CoordinatesConvertThroughEveryAncestor) {
    int x = 0, y = 0;
    c.LocalToScreen(1, 2, x, y);
    EXPECT_EQ(x, 36);
    EXPECT_EQ(y, 37);
    c.ScreenToLocal(36, 37, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

// ---------------------------------------------------------------------------
// Membership

TEST(WidgetTreeTest, AppendAndDetachKeepTheTreeConsistent) {
    Log log;
    WidgetManager manager(nullptr);
    FakeWidget p("P", &log), q("Q", &log), child("C", &log), grandchild("G", &log);
    child.AppendChild(&grandchild);
    EXPECT_EQ(grandchild.GetManager(), nullptr);

    p.AppendChild(&child);
    manager.AppendChild(&p);
    EXPECT_EQ(grandchild.GetManager(), &manager) << "attaching reaches the whole subtree";
    EXPECT_EQ(child.GetParent(), &p);

    p.AppendChild(&child);  // already a child: nothing
    EXPECT_EQ(p.GetChildren().size(), 1u);

    q.AppendChild(&child);  // another container: moved, never in two lists
    EXPECT_TRUE(p.GetChildren().empty());
    EXPECT_EQ(child.GetParent(), &q);
    EXPECT_EQ(grandchild.GetManager(), nullptr) << "q is not in the tree";

    child.AppendChild(&q);  // would make a cycle: refused
    EXPECT_TRUE(child.GetChildren().size() == 1u && q.GetParent() == nullptr);
    child.AppendChild(&child);
    EXPECT_EQ(child.GetChildren().size(), 1u);

    p.DetachChild(&child);  // not a child of p: nothing
    EXPECT_EQ(child.GetParent(), &q);
    q.DetachChild(&child);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(grandchild.GetParent(), &child);
}

TEST(WidgetTreeTest, ContainersNeverOwnTheirChildren) {
    Log log;
    FakeWidget kept("K", &log);
    auto manager = std::make_unique<WidgetManager>(nullptr);
    {
        auto parent = std::make_unique<FakeWidget>("P", &log);
        FakeWidget inner("I", &log);
        manager->AppendChild(parent.get());
        parent->AppendChild(&kept);
        parent->AppendChild(&inner);
        parent->DetachChild(&inner);
        // Deleting a widget still in the tree takes it out of the tree.
        parent.reset();
        EXPECT_TRUE(manager->GetChildren().empty());
        EXPECT_EQ(kept.GetParent(), nullptr);
        EXPECT_EQ(kept.GetManager(), nullptr);
    }
    FakeWidget top("T", &log), below("B", &log);
    manager->AppendChild(&top);
    top.AppendChild(&below);
    manager.reset();
    EXPECT_EQ(top.GetParent(), nullptr);
    EXPECT_EQ(below.GetManager(), nullptr) << "no widget points to a deleted manager";
    top.Invalidate();  // must not reach the deleted manager (ASan)
    below.SetShown(false);
}

// ---------------------------------------------------------------------------
// Invalidation

// Top-level widgets, back to front, on a 100 x 100 screen:
//   back  (0,0 60x60)     opaque
//   mid   (10,10 40x40)   opaque, covers glass
//   glass (20,20 20x20)   see-through
//   front (30,30 40x40)   opaque, overlaps back, mid and glass
//   apart (80,80 10x10)   overlaps nothing
class InvalidationTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetScreenSize(100, 100);
        glass.SetSeeThrough(true);
        for (FakeWidget* w : {&back, &mid, &glass, &front, &apart}) manager.AppendChild(w);
        Clear();
    }
    void Clear() {
        manager.SetInvalidated(false);
        for (FakeWidget* w : {&back, &mid, &glass, &front, &apart}) w->SetInvalidated(false);
    }
    std::string Marked() {
        std::string out;
        for (FakeWidget* w : {&back, &mid, &glass, &front, &apart})
            if (w->IsInvalidated()) out += (out.empty() ? "" : " ") + w->name;
        return out;
    }
    Log log;
    WidgetManager manager{nullptr};
    FakeWidget back{"back", &log, 0, 0, 60, 60}, mid{"mid", &log, 10, 10, 40, 40},
        glass{"glass", &log, 20, 20, 20, 20}, front{"front", &log, 30, 30, 40, 40}, apart{"apart", &log, 80, 80, 10, 10};
};

TEST_F(InvalidationTest, RepaintsTheRightSetOfTopLevelWidgets) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* expect;
    } cases[] = {
        {"opaque: itself and what overlaps in front", [&] { mid.Invalidate(); }, "mid glass front"},
        {"see-through: also behind, down to the covering one", [&] { glass.Invalidate(); }, "mid glass front"},
        {"front-most", [&] { front.Invalidate(); }, "front"},
        {"area of an opaque one: what lies behind it too", [&] { front.InvalidateArea(); }, "back mid glass front"},
        {"area overlapping nothing", [&] { apart.InvalidateArea(); }, "apart"},
    };
    for (const Case& c : cases) {
        Clear();
        c.act();
        EXPECT_EQ(Marked(), c.expect) << c.what;
        EXPECT_TRUE(manager.IsInvalidated()) << c.what;
    }
}

TEST_F(InvalidationTest, CoveringSiblingStopsTheBackwardWalkUnlessItIsNotOpaque) {
    // mid covers glass entirely: back is not repainted.
    glass.InvalidateArea();
    EXPECT_EQ(Marked(), "mid glass front");

    Clear();
    mid.SetNotOpaque(true);
    glass.InvalidateArea();
    EXPECT_EQ(Marked(), "back mid glass front");

    Clear();
    mid.SetNotOpaque(false);
    mid.SetShown(false);  // marks its area; then hidden siblings are skipped
    Clear();
    glass.InvalidateArea();
    EXPECT_EQ(Marked(), "back glass front");
}

TEST_F(InvalidationTest, MovingRepaintsTheOldAndTheNewPlace) {
    front.MoveTo(62, 0);
    // The old place uncovers back, mid and glass.
    EXPECT_EQ(Marked(), "back mid glass front");
    Clear();
    front.MoveTo(62, 0);  // no change: nothing
    EXPECT_EQ(Marked(), "");

    // Moved under a widget in front of it: that one is repainted at the new
    // place too, or the moved widget would be painted over it.
    mid.MoveTo(75, 75);
    EXPECT_EQ(Marked(), "back mid glass apart");
}

TEST_F(InvalidationTest, InvalidateAllMarksEveryWidgetInTheTree) {
    FakeWidget inner("inner", &log, 1, 1, 2, 2);
    mid.AppendChild(&inner);
    Clear();
    inner.SetInvalidated(false);
    manager.InvalidateAll();
    EXPECT_EQ(Marked(), "back mid glass front apart");
    EXPECT_TRUE(inner.IsInvalidated());
}

// ---------------------------------------------------------------------------
// Colours and helpers

TEST(WidgetColorTest, SlotsGrowWithDefaultsAndFallBack) {
    Log log;
    FakeWidget w("W", &log);
    w.SetColorAt(2, Color(1, 2, 3, 4));
    ASSERT_EQ(w.GetColors().size(), 3u);
    EXPECT_EQ(w.ColorAt(0), Color(0, 0, 0, 255));
    EXPECT_EQ(w.ColorAt(2), Color(1, 2, 3, 4));
    EXPECT_EQ(w.ColorAt(7), Color(0, 0, 0, 255));
    EXPECT_EQ(w.ColorAt(-1), Color(0, 0, 0, 255));
    EXPECT_EQ(w.ColorAtOr(7, Color(9, 9, 9)), Color(9, 9, 9));
    EXPECT_EQ(w.ColorAtOr(2, Color(9, 9, 9)), Color(1, 2, 3, 4));

    const int rgba[][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    w.AssignColors(rgba, 2);
    ASSERT_EQ(w.GetColors().size(), 2u) << "assigning replaces every slot";
    EXPECT_EQ(w.ColorAt(1), Color(50, 60, 70, 80));
    const int rgb[][3] = {{1, 2, 3}};
    w.AssignColors(rgb, 1);
    ASSERT_EQ(w.GetColors().size(), 1u);
    EXPECT_EQ(w.ColorAt(0), Color(1, 2, 3, 255));
}

// A font of fixed metrics that records what it draws.
class WidgetFont : public Brisk::Font {
public:
    WidgetFont() {
        mAscent = 8;
        mHeight = 10;
    }
    int StringWidth(const std::string& text) override { return int(text.size()) * 5; }
    void DrawString(Graphics*, int x, int y, const std::string& text, const Color& color, const Rect&) override {
        draws.push_back(text + "@" + std::to_string(x) + "," + std::to_string(y) + " r" + std::to_string(color.red));
    }
    Font* Duplicate() override { return new WidgetFont(*this); }
    std::vector<std::string> draws;
};

TEST(WidgetTextTest, CenteredLinesReportTheCoveredRectangle) {
    Log log;
    FakeWidget w("W", &log, 0, 0, 60, 20);
    Brisk::MemoryImage img(nullptr);
    MakeBlank(img, 60, 20);
    Graphics g(&img);
    WidgetFont font;
    g.SetFont(&font);

    // "abcd" is 20 wide: x = (60 - 20) / 2 = 20.
    Rect r = w.DrawCenteredShadowLine(&g, 15, "abcd", Color(200, 0, 0), Color(100, 0, 0), 2, -3);
    EXPECT_EQ(font.draws, (std::vector<std::string>{"abcd@22,12 r100", "abcd@20,15 r200"}));
    EXPECT_EQ(r, Rect(20, 15 - 3 - 8, 22, 13));
    r = w.DrawCenteredShadowLine(&g, 15, "abcd", Color(200, 0, 0), Color(100, 0, 0), -2, 3);
    EXPECT_EQ(r, Rect(18, 7, 22, 13));

    font.draws.clear();
    g.SetColor(Color(77, 0, 0));
    EXPECT_EQ(w.DrawCenteredLine(&g, 15, "ab"), Rect(25, 7, 10, 10));
    EXPECT_EQ(font.draws, (std::vector<std::string>{"ab@25,15 r77"}));

    // Colour codes are on for the call and restored afterwards.
    g.SetColorCodes(false);
    font.draws.clear();
    w.DrawCodedText(&g, "a^FF0000^b", 0, 10, 60, -1);
    EXPECT_EQ(font.draws, (std::vector<std::string>{"a@0,10 r77", "b@5,10 r255"}));
    EXPECT_FALSE(g.GetColorCodes());
}

TEST(WidgetDigitTest, DigitCountTable) {
    Log log;
    FakeWidget w("W", &log);
    struct Case {
        int n, digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {305, 3}, {2147483647, 10}, {-5, 1}};
    for (const Case& c : cases) EXPECT_EQ(w.DigitCount(c.n), c.digits) << c.n;
}

TEST(WidgetDigitTest, StripDrawsOneCellPerDigitAndNothingForNegatives) {
    Log log;
    FakeWidget w("W", &log);
    // Ten cells of 1 x 1: 0 red, 3 green, 5 blue, the rest white.
    Brisk::MemoryImage strip(nullptr);
    std::vector<uint32_t> cells(10, 0xFFFFFFFFu);
    cells[0] = 0xFFFF0000u;
    cells[3] = 0xFF00FF00u;
    cells[5] = 0xFF0000FFu;
    ASSERT_TRUE(strip.SetBits(cells.data(), 10, 1));

    Brisk::MemoryImage screen(nullptr);
    MakeBlank(screen, 8, 1);
    Graphics g(&screen);
    w.DrawDigitStrip(&g, 305, 1, 0, &strip, 1);
    EXPECT_EQ(Picture(screen)[0], ".G.R.B..");

    MakeBlank(screen, 8, 1);
    w.DrawDigitStrip(&g, -305, 1, 0, &strip, 1);
    EXPECT_EQ(Picture(screen)[0], "........");
    w.DrawDigitStrip(&g, 5, 1, 0, nullptr, 1);  // no strip: nothing
}

}  // namespace
