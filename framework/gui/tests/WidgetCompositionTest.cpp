/*
 * Tests the widget tree: CBaseWidget's geometry, parent links and template keys, and how
 * CWidgetComposition orders its children by layer, routes input and drawing to them, and copes
 * with tree changes made during a walk. The tests expect children in front-first order: highest
 * layer first, kLayerAlwaysOnTop above every other layer, and newest first within a layer. Input
 * walks this list from the front and drawing walks it from the back. Removals and clears made
 * during a walk detach a child at once but keep it in the list, still allocated, until the
 * composition's next Update purges it. Recording widgets log each call, and Only filters the log
 * by call name so that orders can be compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/base/BriskVector2.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/tests/FrameworkWidgetTestSupport.h"

using namespace fwtest;
using wv::gui::CBaseWidget;
using wv::gui::CWidgetComposition;
using wv::gui::kLayerAlwaysOnTop;

namespace {

// Defaults to layer 0, which a composition replaces when the widget is added (see the layer
// tests).
std::shared_ptr<RecordingWidget> Leaf(Log* log, const std::string& id, unsigned int layer = 0) {
    return std::make_shared<RecordingWidget>(log, id, layer);
}

std::shared_ptr<RecordingComposition> Panel(Log* log, const std::string& id, unsigned int layer = 0) {
    return std::make_shared<RecordingComposition>(log, id, layer);
}

// Lists ids in the composition's stored order, which is also the input order.
std::vector<std::string> ChildIds(const CWidgetComposition& c) {
    std::vector<std::string> ids;
    for (const auto& w : c.GetChildren()) ids.push_back(w->GetId());
    return ids;
}

// Keeps only the log entries of one kind of call ("Draw", "KeyDown", ...).
std::vector<std::string> Only(const Log& log, const std::string& name) {
    // Splits "id:Name args" at the colon and the following blank and keeps the ids whose name
    // matches. For example, "leaf:MouseDown 1 20 1 4" with "MouseDown" yields "leaf". An entry
    // with no arguments has no blank, so npos makes the rest of the string the name.
    std::vector<std::string> out;
    for (const auto& e : log) {
        const auto colon = e.find(':');
        const auto blank = e.find(' ', colon);
        if (e.substr(colon + 1, blank - colon - 1) == name) out.push_back(e.substr(0, colon));
    }
    return out;
}

// A Graphics on a 200 x 200 memory image.
struct Canvas {
    // Each Canvas starts with a fresh Graphics, whose full clip (0,0,200,200) and zero translation
    // are the state the drawing tests expect to find again after a draw.
    Canvas() {
        image.Create(200, 200);
        g = std::make_unique<Brisk::Graphics>(&image);
    }
    Brisk::MemoryImage image;
    std::unique_ptr<Brisk::Graphics> g;
};

}  // namespace

// ---- The base widget

TEST(BaseWidget, InsideIsHalfOpen) {
    CBaseWidget w("w", 1);
    w.MoveTo(10, 20);
    w.Resize(30, 40);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {10, 20, true},     {39.999f, 20, true}, {40, 20, false}, {10, 60, false},
        {10, 59.99f, true}, {9.99f, 30, false},  {20, 19.9f, false},
    };
    // The rectangle (10,20,30,40) contains x from 10 up to but not including 40, and y from 20 up
    // to but not including 60.
    for (const Case& c : cases) EXPECT_EQ(w.Inside(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// A null composition gives a logic_error, and the wrong composition gives a runtime_error. In
// every case the existing parent link survives the refused call.
TEST(BaseWidget, AttachErrorsKeepTheParentLink) {
    CWidgetComposition a("a", 1), b("b", 1);
    CBaseWidget w("w", 1);
    try {
        w.OnAddedTo(nullptr);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Trying to add widget \"w\" to NULL composition.");
    }
    w.OnAddedTo(&a);
    try {
        w.OnAddedTo(&b);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "When trying to add widget \"w\" to composition \"b\".\nWidget already added to composition \"a\".");
    }
    EXPECT_EQ(w.GetParent(), &a);
    try {
        w.OnRemovedFrom(&b);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "When trying to remove widget \"w\" from composition \"b\".\nElement was not added to that composition.");
    }
    try {
        w.OnRemovedFrom(nullptr);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Trying to remove widget \"w\" from NULL composition.");
    }
    EXPECT_EQ(w.GetParent(), &a);
    // Only removal from the composition that holds the widget clears the link.
    w.OnRemovedFrom(&a);
    EXPECT_EQ(w.GetParent(), nullptr);
}

TEST(BaseWidget, AbsolutePositionAddsEveryAncestor) {
    auto root = std::make_shared<CWidgetComposition>("root", 1);
    auto mid = std::make_shared<CWidgetComposition>("mid", 1);
    auto w = std::make_shared<CBaseWidget>("w", 1);
    mid->MoveTo(100, 50);
    w->MoveTo(5, 5);
    root->AddWidget(mid);
    mid->AddWidget(w);
    // Adds mid's (100,50) to w's (5,5). The root sits at the origin.
    EXPECT_EQ(w->GetAbsPos(), Brisk::BriskVector2(105, 55));
}

TEST(BaseWidget, PrepareGraphicsClipsToTruncatedRectThenTranslates) {
    struct Clipped : CBaseWidget {
        Clipped() : CBaseWidget("c", 1) { clip = true; }
    } w;
    // The clip takes position and size truncated to integers (10.7 becomes 10, 30.9 becomes 30),
    // while the translation keeps the fractions.
    w.MoveTo(10.7f, 20.2f);
    w.Resize(30.9f, 40.5f);
    Canvas canvas;
    w.PrepareGraphics(canvas.g.get());
    EXPECT_EQ(canvas.g->GetClipRect(), Brisk::Rect(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(canvas.g->GetTransX(), 10.7f);
    EXPECT_FLOAT_EQ(canvas.g->GetTransY(), 20.2f);
}

TEST(BaseWidget, TemplateKeys) {
    TemplateFiles files;
    struct Case {
        std::string attributes;
        unsigned int layer;
        bool visible;
        Log calls;  // besides the template's own
    } cases[] = {
        {"layer='always_on_top'", kLayerAlwaysOnTop, true, {}},
        {"layer='-1'", kLayerAlwaysOnTop, true, {}},
        {"layer='-2'", 0xFFFFFFFEu, true, {}},
        {"layer='3'", 3, true, {}},
        {"layer='top'", 0, true, {}},
        {"x='8'", 9, true, {"w:MoveTo 8 7"}},
        {"y='8' width='3'", 9, true, {"w:Resize 3 2", "w:MoveTo 4 8"}},
        {"visible='0'", 9, false, {"w:OnHide 1"}},
        {"visible='true'", 9, false, {"w:OnHide 1"}},
        {"visible='1' disabled='1'", 9, true, {"w:OnDisable 1", "w:OnHide 0"}},
        {"id='renamed'", 9, true, {}},
    };
    // Worked cases: "always_on_top" and "-1" both give kLayerAlwaysOnTop, "-2" wraps to
    // 0xFFFFFFFE, and the unknown word "top" reads as 0. x alone moves to (8,7), keeping y. width
    // alone resizes to (3,2) before moving. visible='true' hides the widget, because text reads as
    // a number. A disable comes before the show.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "t" + std::to_string(n++);
        // All templates share one loader, so each case gets its own name, t0, t1 and so on.
        const auto* t = files.Load("<" + name + " " + c.attributes + "/>", name);
        ASSERT_NE(t, nullptr);
        Log log;
        RecordingWidget w(nullptr, "w", 9);
        w.MoveTo(4, 7);
        w.Resize(1, 2);
        // The log is attached only after the setup moves and resizes, so it holds just the calls
        // that the template causes.
        w.log = &log;
        w.LoadFromTemplate(t);
        EXPECT_EQ(w.GetLayer(), c.layer) << c.attributes;
        EXPECT_EQ(w.IsVisible(), c.visible) << c.attributes;
        EXPECT_EQ(log, c.calls) << c.attributes;
    }
    RecordingWidget w(nullptr, "w", 9);
    w.LoadFromTemplate(files.Load("<r id='renamed' modal='1' disabled='1'/>", "r"));
    EXPECT_EQ(w.GetId(), "renamed");
    EXPECT_TRUE(w.IsModal());
    EXPECT_FALSE(w.IsEnabled());
    // A null template changes nothing, not even the id.
    w.LoadFromTemplate(nullptr);
    EXPECT_EQ(w.GetId(), "renamed");
}

// ---- Order of children

TEST(Composition, ChildrenAreOrderedByLayerForInputAndDrawing) {
    // In each case the children are leaves with no modal flag or taken press, so a key reaches
    // every one of them in list order.
    struct Case {
        std::vector<unsigned int> layers;  // added in this order, ids "c0", "c1", ...
        std::vector<std::string> inputOrder;
    } cases[] = {
        {{5, kLayerAlwaysOnTop, 3, 5}, {"c1", "c3", "c0", "c2"}},
        {{1, 2, 3}, {"c2", "c1", "c0"}},
        {{kLayerAlwaysOnTop, 0xFFFFFFFEu, kLayerAlwaysOnTop}, {"c2", "c0", "c1"}},
        // Layer 0 joins the top ordinary layer, ahead of its older members.
        {{0}, {"c0"}},
        {{kLayerAlwaysOnTop, kLayerAlwaysOnTop, 7, 7, 0}, {"c1", "c0", "c4", "c3", "c2"}},
        {{kLayerAlwaysOnTop, 0, 4}, {"c0", "c2", "c1"}},
    };
    for (const Case& c : cases) {
        Log log;
        auto root = Panel(nullptr, "root", 1);
        int n = 0;
        for (unsigned int layer : c.layers) root->AddWidget(Leaf(&log, "c" + std::to_string(n++), layer));
        EXPECT_EQ(ChildIds(*root), c.inputOrder);
        root->KeyDown(65, 0);
        EXPECT_EQ(Only(log, "KeyDown"), c.inputOrder);
        Canvas canvas;
        root->Draw(canvas.g.get());
        // Drawing visits the children back to front, the reverse of the input order.
        std::vector<std::string> drawOrder(c.inputOrder.rbegin(), c.inputOrder.rend());
        EXPECT_EQ(Only(log, "Draw"), drawOrder);
    }
    // The layers given to layer-0 children.
    auto root = Panel(nullptr, "root", 1);
    auto first = Leaf(nullptr, "first");
    root->AddWidget(first);
    // A layer-0 child of an empty composition gets layer 1. Later it gets 7, the highest ordinary
    // layer, because kLayerAlwaysOnTop is not counted.
    EXPECT_EQ(first->GetLayer(), 1u);
    root->AddWidget(Leaf(nullptr, "top", kLayerAlwaysOnTop));
    root->AddWidget(Leaf(nullptr, "seven", 7));
    auto later = Leaf(nullptr, "later");
    root->AddWidget(later);
    EXPECT_EQ(later->GetLayer(), 7u);
}

TEST(Composition, LayerChangesTakeEffectAtTheNextUpdate) {
    auto root = Panel(nullptr, "root", 1);
    auto low = Leaf(nullptr, "low", 1);
    root->AddWidget(low);
    root->AddWidget(Leaf(nullptr, "high", 1000000));
    low->SetLayer(kLayerAlwaysOnTop);
    // SetLayer only marks the parent for a re-sort. The list keeps its order until the next
    // UpdateF or Update.
    EXPECT_TRUE(root->IsResortPending());
    EXPECT_EQ(ChildIds(*root), (std::vector<std::string>{"high", "low"}));
    root->UpdateF(1);
    EXPECT_EQ(ChildIds(*root), (std::vector<std::string>{"low", "high"}));
    // While a re-sort is pending, a new child still lands by its layer.
    low->SetLayer(1);
    root->AddWidget(Leaf(nullptr, "mid", 500));
    root->Update(1);
    // After the update the list is sorted by layer again: high at 1000000, then mid at 500, then
    // low at 1.
    EXPECT_EQ(ChildIds(*root), (std::vector<std::string>{"high", "mid", "low"}));
}

// ---- Input

TEST(Composition, ModalAndTakenChildrenStopTheInputWalk) {
    struct Case {
        const char* name;
        bool disabled, modal, takes;
        // "first" sits at layer 2, so it is in front of "second" at layer 1.
        std::vector<std::string> reached;  // of "first", "second"
        bool hidden = false;
    } cases[] = {
        {"plain", false, false, false, {"first", "second"}},
        {"modal", false, true, false, {"first"}},
        {"taken", false, false, true, {"first"}},
        {"disabled modal", true, true, true, {"second"}},
        // Unseen, a modal child would take every key and press from below.
        {"hidden modal", false, true, true, {"second"}, true},
    };
    for (const Case& c : cases) {
        Log log;
        auto root = Panel(nullptr, "root", 1);
        auto second = Leaf(&log, "second", 1);
        auto first = Leaf(&log, "first", 2);
        root->AddWidget(second);
        root->AddWidget(first);
        first->Disable(c.disabled);
        first->Hide(c.hidden);
        first->SetModal(c.modal);
        first->takePress = c.takes;
        // Even when "first" takes the press, the composition's own MouseDown is expected to return
        // false here. A press and a double click stop after a modal child or a child that takes
        // the press, unless that child is disabled or hidden, in which case it is skipped
        // entirely.
        EXPECT_FALSE(root->MouseDown(1, 1, 0, 0)) << c.name;
        EXPECT_EQ(Only(log, "MouseDown"), c.reached) << c.name;
        log.clear();
        EXPECT_FALSE(root->MouseDoubleClick(1, 1)) << c.name;
        EXPECT_EQ(Only(log, "MouseDoubleClick"), c.reached) << c.name;
        // Other events ignore "taken" but stop after a modal child.
        log.clear();
        root->KeyChar('a', 0);
        root->MouseUp(1, 1, 0);
        root->MouseWheel(120);
        std::vector<std::string> expected{"first", "second"};
        // For these events, a disabled or hidden "first" is skipped, and a modal one ends the
        // walk. takePress alone changes nothing.
        if (c.disabled || c.hidden) {
            expected = {"second"};
        } else if (c.modal) {
            expected = {"first"};
        }
        EXPECT_EQ(Only(log, "KeyChar"), expected) << c.name;
        EXPECT_EQ(Only(log, "MouseUp"), expected) << c.name;
        EXPECT_EQ(Only(log, "MouseWheel"), expected) << c.name;
    }
}

TEST(Composition, MousePointsArriveInLocalCoordinates) {
    Log log;
    auto root = Panel(nullptr, "root", 1);
    auto panel = Panel(nullptr, "panel", 1);
    panel->MoveTo(100.9f, -20.5f);
    auto leaf = Leaf(&log, "leaf", 1);
    root->AddWidget(panel);
    panel->AddWidget(leaf);
    // The panel's position is truncated toward zero, 100.9 to 100 and -20.5 to -20, and then taken
    // off the point. So (150,30) reaches the leaf as (50,50), and (101,0) reaches it as (1,20).
    root->MouseMove(150, 30);
    root->MouseDrag(0, 0);
    root->MouseDown(101, 0, 1, 4);
    root->MouseUp(101, 0, 2);
    root->MouseDoubleClick(100, -20);
    root->KeyDown(13, 3);
    // A drag reaches the leaf as MouseDrag and then MouseMove at the same point. Key events pass
    // through unchanged.
    EXPECT_EQ(log, (Log{"leaf:MouseMove 50 50", "leaf:MouseDrag -100 20", "leaf:MouseMove -100 20",
                        "leaf:MouseDown 1 20 1 4", "leaf:MouseUp 1 20 2", "leaf:MouseDoubleClick 0 0",
                        "leaf:KeyDown 13 3"}));
}

TEST(Composition, DisabledCompositionIsDrawnButNotUpdatedNorFed) {
    Log log;
    auto root = Panel(nullptr, "root", 1);
    auto panel = Panel(&log, "panel", 1);
    panel->AddWidget(Leaf(&log, "leaf", 1));
    root->AddWidget(panel);
    panel->Disable(true);
    log.clear();
    root->Update(10);
    root->KeyDown(1, 0);
    Canvas canvas;
    root->Draw(canvas.g.get());
    // The parent still calls the disabled composition's Update; it goes no further.
    EXPECT_EQ(Only(log, "Update"), (std::vector<std::string>{"panel"}));
    EXPECT_EQ(Only(log, "KeyDown"), (std::vector<std::string>{}));
    EXPECT_EQ(Only(log, "Draw"), (std::vector<std::string>{"panel", "leaf"}));
}

TEST(Composition, HideAndDisableReachTheWholeSubtree) {
    Log log;
    auto root = Panel(nullptr, "root", 1);
    auto panel = Panel(nullptr, "panel", 1);
    auto a = Leaf(&log, "a", 1);
    auto b = Leaf(&log, "b", 1);
    root->AddWidget(panel);
    panel->AddWidget(a);
    panel->AddWidget(b);
    a->Hide(true);
    panel->Hide(true);
    // Hiding the panel makes every child report itself hidden. Showing it again also shows "a",
    // which had been hidden on its own before.
    EXPECT_FALSE(b->IsVisible());
    panel->Hide(false);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    panel->Disable(true);
    EXPECT_FALSE(a->IsEnabled());
    // "b" was added after "a" in the same layer, so it is in front and is disabled first.
    EXPECT_EQ(Only(log, "OnDisable"), (std::vector<std::string>{"b", "a"}));
}

// ---- Drawing

TEST(Composition, NestedCompositionsClipAndTranslate) {
    struct ClippedPanel : CWidgetComposition {
        ClippedPanel(const std::string& id, float x_, float y_, float w, float h) : CWidgetComposition(id, 1) {
            clip = true;
            MoveTo(x_, y_);
            Resize(w, h);
        }
    };
    Log log;
    auto outer = std::make_shared<ClippedPanel>("outer", 10, 20, 100, 100);
    auto inner = std::make_shared<ClippedPanel>("inner", 5.5f, 5, 200, 30);
    auto plain = Panel(nullptr, "plain", 1);
    plain->MoveTo(1, 2);
    outer->AddWidget(inner);
    inner->AddWidget(plain);
    plain->AddWidget(Leaf(&log, "leaf", 1));
    auto hidden = Leaf(&log, "hidden", 1);
    plain->AddWidget(hidden);
    hidden->Hide(true);
    log.clear();
    Canvas canvas;
    // Inner's x of 5.5 is truncated to 5 for the clip, giving 15 to 215, which is cut at the outer
    // edge 110 to a width of 95. The leaf's translation sums the fractions: 10 + 5.5 + 1 = 16.5,
    // and 20 + 5 + 2 = 27. The hidden leaf is not drawn.
    outer->Draw(canvas.g.get());
    // Inner clip: (5, 5, 200, 30) moved by the outer's (10, 20), cut by the outer's (10, 20, 100, 100).
    EXPECT_EQ(log, (Log{"leaf:Draw 16.5 27 15 25 95 30"}));
    // After the nested draws, the graphics state is back at depth 0 with the full clip and no
    // translation.
    EXPECT_EQ(canvas.g->GetStateDepth(), 0u);
    EXPECT_EQ(canvas.g->GetClipRect(), Brisk::Rect(0, 0, 200, 200));
    EXPECT_FLOAT_EQ(canvas.g->GetTransX(), 0.0f);
}

TEST(Composition, DrawingStateIsRestoredWhenAChildThrows) {
    Log log;
    auto root = Panel(nullptr, "root", 1);
    root->MoveTo(3, 4);
    auto bad = Leaf(&log, "bad", 1);
    bad->hook = [](const std::string& event) {
        if (event == "Draw") throw std::runtime_error("broken");
    };
    root->AddWidget(bad);
    Canvas canvas;
    // The exception passes through, but the test expects the graphics state and the walking flag
    // to be unwound first.
    EXPECT_THROW(root->Draw(canvas.g.get()), std::runtime_error);
    EXPECT_EQ(canvas.g->GetStateDepth(), 0u);
    EXPECT_FLOAT_EQ(canvas.g->GetTransX(), 0.0f);
    EXPECT_FALSE(root->IsWalking());
}

// ---- Changes during walks

TEST(Composition, ChildRemovingItselfDuringAPressStaysUntilTheNextUpdate) {
    Log log;
    std::vector<std::string> destroyed;
    auto window = Panel(&log, "window", 1);
    auto below = Leaf(&log, "below", 1);
    window->AddWidget(below);
    {
        auto button = Leaf(&log, "button", 2);
        button->destroyed = &destroyed;
        RecordingWidget* raw = button.get();
        button->hook = [raw](const std::string& event) {
            if (event == "MouseDown") {
                EXPECT_TRUE(raw->GetParent()->RemoveWidget(raw));
            }
        };
        window->AddWidget(button);
    }
    log.clear();
    window->MouseDown(0, 0, 0, 0);
    // "button" at layer 2 is walked first and removes itself in its hook. The walk still goes on
    // to "below", which receives the press last.
    EXPECT_EQ(Only(log, "MouseDown"), (std::vector<std::string>{"window", "button", "below"}));
    EXPECT_EQ(log.back(), "below:MouseDown 0 0 0 0");
    EXPECT_EQ(Only(log, "OnAction"), (std::vector<std::string>{}));
    // Still listed, still drawn, but no longer attached.
    EXPECT_EQ(window->GetChildren().front()->GetParent(), nullptr);
    Canvas canvas;
    log.clear();
    window->Draw(canvas.g.get());
    // The detached button is still drawn, last because it is at the front of the list.
    EXPECT_EQ(Only(log, "Draw"), (std::vector<std::string>{"window", "below", "button"}));
    EXPECT_TRUE(destroyed.empty());
    window->Update(10);
    // The purge drops the list's entry, which was the last owner left, so the destructor runs only
    // now.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"button"}));
    EXPECT_EQ(ChildIds(*window), (std::vector<std::string>{"below"}));
}

TEST(Composition, RemovingTwiceBeforeThePurgeThrows) {
    auto root = Panel(nullptr, "root", 1);
    auto w = Leaf(nullptr, "w", 1);
    root->AddWidget(w);
    EXPECT_TRUE(root->RemoveWidget("w"));
    // The first removal returns true. Removing the same child again before the purge throws, an
    // unknown id returns false, and after the purge the child is simply no longer found.
    EXPECT_THROW(root->RemoveWidget(w), std::runtime_error);
    EXPECT_FALSE(root->RemoveWidget("missing"));
    root->Update(1);
    EXPECT_FALSE(root->RemoveWidget(w));
}

TEST(Composition, ChangesMadeByHandlersDuringEveryWalkAreSafe) {
    // A handler in the first child changes the tree during each kind of walk;
    // the walk finishes over the list as it was, and the changes show after
    // the next update. ASan reports any use of a freed child.
    struct Case {
        const char* event;
        std::function<void(CWidgetComposition&)> walk;
    } cases[] = {
        {"Update", [](CWidgetComposition& r) { r.Update(10); }},
        {"UpdateF", [](CWidgetComposition& r) { r.UpdateF(1); }},
        {"Draw",
         [](CWidgetComposition& r) {
             Canvas canvas;
             r.Draw(canvas.g.get());
         }},
        {"MouseDown", [](CWidgetComposition& r) { r.MouseDown(0, 0, 0, 0); }},
        {"KeyDown", [](CWidgetComposition& r) { r.KeyDown(1, 0); }},
        {"OnHide", [](CWidgetComposition& r) { r.Hide(false); }},
    };
    // RemoveSibling removes "second", ClearAll empties "root", NestedUpdate removes and then runs
    // Update on "root" and "outer" during the walk, and RemoveParent takes "root" out of "outer".
    enum Change { RemoveSibling, ClearAll, NestedUpdate, RemoveParent };
    for (const Case& c : cases) {
        for (Change change : {RemoveSibling, ClearAll, NestedUpdate, RemoveParent}) {
            SCOPED_TRACE(std::string(c.event) + " change " + std::to_string(change));
            Log log;
            std::vector<std::string> destroyed;
            auto outer = Panel(nullptr, "outer", 1);
            auto root = Panel(nullptr, "root", 1);
            outer->AddWidget(root);
            auto first = Leaf(&log, "first", 3);
            auto second = Leaf(&log, "second", 2);
            auto third = Leaf(&log, "third", 1);
            second->destroyed = &destroyed;
            first->destroyed = &destroyed;
            root->AddWidget(third);
            root->AddWidget(second);
            root->AddWidget(first);
            // Raw pointers own nothing. After the resets below, outer's and root's lists are the
            // only owners, so anything freed during the walk would be freed memory in use.
            CWidgetComposition* rootRaw = root.get();
            CWidgetComposition* outerRaw = outer.get();
            // The walks start at `outer`, which holds `root` as a real tree would.
            bool done = false;
            first->hook = [&, rootRaw, outerRaw](const std::string& event) {
                // `done` makes the change run once, even when a nested update calls the hook
                // again.
                if (event != c.event || done) return;
                done = true;
                switch (change) {
                    case RemoveSibling:
                        rootRaw->RemoveWidget("second");
                        break;
                    case ClearAll:
                        rootRaw->ClearWidgets();
                        break;
                    case NestedUpdate:
                        // A nested main loop: removal and a purge attempt while the walk is suspended.
                        rootRaw->RemoveWidget("second");
                        rootRaw->Update(10);
                        outerRaw->Update(10);
                        break;
                    case RemoveParent:
                        outerRaw->RemoveWidget(rootRaw);
                        outerRaw->Update(10);
                        break;
                }
            };
            second.reset();
            first.reset();
            root.reset();
            c.walk(*outer);
            // Nothing is destroyed during the walk, not even with the nested Update calls inside
            // it.
            EXPECT_TRUE(destroyed.empty());
            if (change == RemoveParent) {
                // The composition that removed itself from its parent ends with the walk.
                outer->Update(10);
                EXPECT_TRUE(outer->GetChildren().empty());
                continue;
            }
            outer->Update(10);
            if (change == ClearAll) {
                EXPECT_TRUE(rootRaw->GetChildren().empty());
                // A clear detaches every child. "first" and "second" are destroyed, while "third"
                // lives on through the test's own pointer.
                EXPECT_EQ(third->GetParent(), nullptr);
                EXPECT_EQ(destroyed.size(), 2u);
            } else {
                EXPECT_EQ(ChildIds(*rootRaw), (std::vector<std::string>{"first", "third"}));
                EXPECT_EQ(destroyed, (std::vector<std::string>{"second"}));
            }
        }
    }
}

TEST(Composition, ChildAddedDuringAWalkIsVisitedWhenBehindThePosition) {
    Log log;
    auto root = Panel(nullptr, "root", 1);
    auto first = Leaf(&log, "first", 5);
    root->AddWidget(first);
    CWidgetComposition* raw = root.get();
    first->hook = [&, raw](const std::string& event) {
        // The FindWidget check stops a second KeyDown from adding the pair again.
        if (event != "KeyDown" || raw->FindWidget("low")) return;
        raw->AddWidget(Leaf(&log, "low", 1));
        raw->AddWidget(Leaf(&log, "high", 9));
    };
    root->KeyDown(1, 0);
    // "low" at layer 1 lands behind the walk's position and is visited, while "high" at layer 9
    // lands in front of it and is not.
    EXPECT_EQ(Only(log, "KeyDown"), (std::vector<std::string>{"first", "low"}));
    EXPECT_EQ(ChildIds(*root), (std::vector<std::string>{"high", "first", "low"}));
}

// ---- Adding, finding, clearing

TEST(Composition, FailedAddLeavesTheChildWhereItWas) {
    auto a = Panel(nullptr, "a", 1);
    auto b = Panel(nullptr, "b", 1);
    auto w = Leaf(nullptr, "w", 1);
    a->AddWidget(w);
    EXPECT_THROW(b->AddWidget(w), std::runtime_error);
    EXPECT_THROW(a->AddWidget(w), std::runtime_error);
    EXPECT_EQ(w->GetParent(), a.get());
    EXPECT_EQ(a->GetChildren().size(), 1u);
    EXPECT_TRUE(b->GetChildren().empty());
    // Only w itself and a's list hold the widget, so the refused adds kept no copy.
    EXPECT_EQ(w.use_count(), 2);
    // A composition cannot hold itself or an ancestor; a null child is refused.
    a->AddWidget(b);
    // b is already inside a, so taking a would make a cycle. This refusal, like the ones for b
    // itself and for null, leaves b's list empty.
    EXPECT_THROW(b->AddWidget(a), std::logic_error);
    EXPECT_THROW(b->AddWidget(b), std::logic_error);
    EXPECT_THROW(b->AddWidget(nullptr), std::logic_error);
    EXPECT_TRUE(b->GetChildren().empty());
}

TEST(Composition, ChildReaddedBeforeThePurgeStaysOnce) {
    auto root = Panel(nullptr, "root", 1);
    auto w = Leaf(nullptr, "w", 1);
    root->AddWidget(w);
    root->RemoveWidget(w);
    root->AddWidget(w);
    // Re-adding before the purge cancels the pending removal, so the child stays listed once and
    // keeps root as its parent.
    EXPECT_EQ(w->GetParent(), root.get());
    root->Update(1);
    EXPECT_EQ(ChildIds(*root), (std::vector<std::string>{"w"}));
    // Removed here and added elsewhere: this composition lets it go.
    auto other = Panel(nullptr, "other", 1);
    root->RemoveWidget(w);
    other->AddWidget(w);
    // The child now belongs to another composition, so root's purge only drops its own entry and
    // leaves the new parent link alone.
    root->Update(1);
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_EQ(w->GetParent(), other.get());
}

TEST(Composition, FindWidgetSearchesDirectChildrenOnly) {
    auto root = Panel(nullptr, "root", 1);
    auto panel = Panel(nullptr, "panel", 1);
    root->AddWidget(panel);
    panel->AddWidget(Leaf(nullptr, "deep", 1));
    auto older = Leaf(nullptr, "twin", 1);
    auto newer = Leaf(nullptr, "twin", 1);
    root->AddWidget(older);
    root->AddWidget(newer);
    EXPECT_EQ(root->FindWidget("deep"), nullptr);
    // "deep" is a grandchild, so it is not found. Of the two children named "twin", the newer one
    // is in front and is returned.
    EXPECT_EQ(root->GetWidget("twin"), newer);
}

// A point of the parent, in the composition's own coordinates: its position
// taken off, truncated toward zero in the integer form.
TEST(Composition, LocalCoordinatesTakeTheOwnPositionOff) {
    auto panel = Panel(nullptr, "panel", 1);
    panel->MoveTo(10.7f, -3.9f);
    // The integer form gives 5 - 10.7 = -5.7 truncated to -5, and 5 + 3.9 = 8.9 truncated to 8.
    // The float form keeps -5.7 and 8.9.
    EXPECT_EQ(panel->ToLocalCoords(5, 5), wv::gui::CIntVector(-5, 8));
    const Brisk::BriskVector2 local = panel->ToLocalCoords(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(local.x, -5.7f);
    EXPECT_FLOAT_EQ(local.y, 8.9f);
}

TEST(Composition, ActionsOnAddAndRemoveButNotOnClear) {
    Log log;
    auto root = Panel(&log, "root", 1);
    auto panel = Panel(&log, "panel", 1);
    root->AddWidget(panel);
    root->RemoveWidget(panel);
    root->Update(1);
    root->AddWidget(panel);
    root->ClearWidgets();
    // AddWidget reports on_add and RemoveWidget reports on_remove, each to the child with a null
    // sender. Adding again reports a third on_add, while ClearWidgets reports nothing but still
    // clears the link.
    EXPECT_EQ(Only(log, "OnAction"), (std::vector<std::string>{"panel", "panel", "panel"}));
    EXPECT_EQ(log[0], "panel:OnAction on_add null");
    EXPECT_EQ(log[1], "panel:OnAction on_remove null");
    EXPECT_EQ(panel->GetParent(), nullptr);
}

TEST(Composition, OnRemoveIsReportedWhileTheParentLinkStillStands) {
    Log log;
    auto root = Panel(nullptr, "root", 1);
    auto panel = Panel(&log, "panel", 1);
    root->AddWidget(panel);
    log.clear();  // the on_add
    std::vector<const wv::gui::CBaseWidget*> parents;
    panel->hook = [&](const std::string& event) {
        if (event == "OnAction") parents.push_back(panel->GetParent());
    };
    ASSERT_TRUE(root->RemoveWidget(panel.get()));
    EXPECT_EQ(Only(log, "OnAction"), std::vector<std::string>{"panel"});
    EXPECT_EQ(log.back(), "panel:OnAction on_remove null");
    // The parent link seen from inside the on_remove action is still root.
    EXPECT_EQ(parents, std::vector<const wv::gui::CBaseWidget*>{root.get()});
    EXPECT_EQ(panel->GetParent(), nullptr);  // cleared right after
}

TEST(Composition, ChildrenOutlivingTheirCompositionHaveNoParent) {
    auto w = Leaf(nullptr, "w", 1);
    {
        auto root = Panel(nullptr, "root", 1);
        root->AddWidget(w);
    }
    // The destroyed composition clears its children's parent links, so w's absolute position is
    // just its own (0,0), and w can join another composition.
    EXPECT_EQ(w->GetParent(), nullptr);
    EXPECT_EQ(w->GetAbsPos(), Brisk::BriskVector2(0, 0));
    auto again = Panel(nullptr, "again", 1);
    again->AddWidget(w);
    EXPECT_EQ(w->GetParent(), again.get());
}

TEST(Composition, ClearingDuringAWalkActsAtOnceForEverythingButMemory) {
    Log log;
    std::vector<std::string> destroyed;
    auto root = Panel(nullptr, "root", 1);
    auto first = Leaf(&log, "first", 3);
    root->AddWidget(Leaf(&log, "third", 1));
    root->AddWidget(Leaf(&log, "second", 2));
    root->AddWidget(first);
    for (const auto& c : root->GetChildren()) static_cast<RecordingWidget*>(c.get())->destroyed = &destroyed;
    CWidgetComposition* raw = root.get();
    bool done = false;
    first->hook = [&, raw](const std::string& event) {
        if (event != "KeyDown" || done) return;
        done = true;
        // The clear acts at once: the cleared children can no longer be found or removed, and
        // "fresh" at layer 0 gets layer 1, as in an empty composition.
        raw->ClearWidgets();
        // As after an immediate clear: nothing is found, and a reload starts afresh.
        EXPECT_EQ(raw->FindWidget("second"), nullptr);
        EXPECT_FALSE(raw->RemoveWidget("third"));
        auto fresh = Leaf(&log, "fresh", 0);
        raw->AddWidget(fresh);
        EXPECT_EQ(fresh->GetLayer(), 1u);
        EXPECT_EQ(raw->FindWidget("fresh"), fresh);
    };
    root->KeyDown(7, 0);
    // The cleared siblings get nothing more; the new child, behind the walk's place, gets the key.
    EXPECT_EQ(Only(log, "KeyDown"), (std::vector<std::string>{"first", "fresh"}));
    EXPECT_TRUE(destroyed.empty());
    // Dropping the test's pointer leaves the list as the last owner of "first", so only the purge
    // can destroy it.
    first.reset();
    log.clear();
    Canvas canvas;
    root->Draw(canvas.g.get());
    // Unlike a single removal during a walk, the cleared children are no longer drawn, even though
    // they have not been freed yet.
    EXPECT_EQ(Only(log, "Draw"), (std::vector<std::string>{"fresh"}));
    root->Update(10);
    // The update purges all three cleared children and keeps only "fresh".
    EXPECT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(ChildIds(*root), (std::vector<std::string>{"fresh"}));
}
