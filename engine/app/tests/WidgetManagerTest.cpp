// The widget manager: walks that survive changes made during them, hover,
// presses and drags, keys and focus, modal layers, and painting.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/tests/WidgetTestSupport.h"

using namespace widgettest;
using Brisk::MaskModifier;
using Brisk::Rect;
using Events = std::vector<std::string>;

namespace {

// Fixture with one log shared by every fake widget, a fake host that records cursor, lock and 3D
// calls, and a manager on a 100 x 100 screen. Widgets live in `owned`, so a test can delete one
// mid-test by resetting its entry.
class ManagerTest : public ::testing::Test {
public:
    ManagerTest() { manager.SetScreenSize(100, 100); }
    // Creates a widget outside any tree. The returned pointer stays valid until its `owned` entry
    // is reset or cleared; the caller attaches it to a parent with AppendChild.
    FakeWidget* Make(const std::string& name, int x, int y, int w, int h) {
        owned.push_back(std::make_unique<FakeWidget>(name, &log, x, y, w, h));
        return owned.back().get();
    }
    // Appends to the manager's top level. A later Add lands in front of earlier ones, which
    // decides hit-test, tick and paint order in the tests below.
    FakeWidget* Add(const std::string& name, int x, int y, int w, int h) {
        FakeWidget* widget = Make(name, x, y, w, h);
        manager.AppendChild(widget);
        return widget;
    }
    Log log;
    // Declared before the manager, so the host outlives the manager that keeps a pointer to it.
    FakeHost host;
    WidgetManager manager{&host};
    // Declared after the manager: destroyed first, each detaching itself.
    std::vector<std::unique_ptr<FakeWidget>> owned;
};

// ---------------------------------------------------------------------------
// Tick walks

TEST_F(ManagerTest, TickWalkSurvivesChangesMadeDuringIt) {
    // Each case names the change, runs it from inside B's first tick and lists every tick the walk
    // must log.
    struct Case {
        const char* what;
        // Runs inside B's tick; the widgets are A, B, C, D in that order.
        std::function<void(ManagerTest&, FakeWidget* a, FakeWidget* b, FakeWidget* c)> act;
        Events ticks;
    } cases[] = {
        {"B detaches itself", [](ManagerTest& t, FakeWidget*, FakeWidget* b, FakeWidget*) {
             // With B detached while it is being ticked, the walk must still go on to C and D.
             t.manager.DetachChild(b);
         }, {"A.tick", "B.tick", "C.tick", "D.tick"}},
        {"B detaches and deletes its next sibling", [](ManagerTest& t, FakeWidget*, FakeWidget*, FakeWidget* c) {
             // C is detached and then freed. The walk must skip it and never touch the freed
             // widget.
             t.manager.DetachChild(c);
             // Resetting leaves a null entry in `owned`, which the next case's clear() handles.
             for (auto& w : t.owned)
                 if (w.get() == c) w.reset();
         }, {"A.tick", "B.tick", "D.tick"}},
        {"B detaches its previous sibling", [](ManagerTest& t, FakeWidget* a, FakeWidget*, FakeWidget*) {
             // A has already ticked, so detaching it leaves the rest of the walk unchanged.
             t.manager.DetachChild(a);
         }, {"A.tick", "B.tick", "C.tick", "D.tick"}},
        {"B appends a new widget", [](ManagerTest& t, FakeWidget*, FakeWidget*, FakeWidget*) {
             // A widget appended during the walk is reached in the same walk, after D.
             t.Add("N", 0, 0, 1, 1);
         }, {"A.tick", "B.tick", "C.tick", "D.tick", "N.tick"}},
        {"B detaches itself and C, then appends itself again", [](ManagerTest& t, FakeWidget*, FakeWidget* b,
                                                                  FakeWidget* c) {
             // B ends up last, after D. It must not be ticked a second time, and C, gone before
             // its turn, is skipped.
             t.manager.DetachChild(b);
             t.manager.DetachChild(c);
             t.manager.AppendChild(b);
         }, {"A.tick", "B.tick", "D.tick"}},
    };
    // Clearing `owned` deletes the previous case's widgets, which detach themselves, so each case
    // starts from an empty manager.
    for (const Case& k : cases) {
        owned.clear();
        log.Clear();
        FakeWidget* a = Add("A", 0, 0, 1, 1);
        FakeWidget* b = Add("B", 0, 0, 1, 1);
        FakeWidget* c = Add("C", 0, 0, 1, 1);
        Add("D", 0, 0, 1, 1);
        // The action runs only on B's first tick, so a re-appended B cannot repeat it.
        bool once = true;
        b->onTick = [&] {
            if (once) k.act(*this, a, b, c);
            once = false;
        };
        manager.TickAll();
        EXPECT_EQ(log.With(""), k.ticks) << k.what;
    }
}

// Z is the last child and swaps itself for N during its own tick; the walk still reaches N.
TEST_F(ManagerTest, LastChildReplacingItselfDuringTheWalkIsFollowedByTheNewOne) {
    FakeWidget* a = Add("A", 0, 0, 1, 1);
    FakeWidget* z = Add("Z", 0, 0, 1, 1);
    z->onTick = [&] {
        manager.DetachChild(z);
        Add("N", 0, 0, 1, 1);
    };
    manager.TickAll();
    EXPECT_EQ(log.events, (Events{"A.tick", "Z.tick", "N.tick"}));
    EXPECT_EQ(a->GetTickCount(), 1);
}

TEST_F(ManagerTest, NestedTickFromAHandlerKeepsBothWalksIntact) {
    // A handler running a nested pass of the main loop ticks the tree again
    // from inside the walk; the outer walk then goes on where it was.
    FakeWidget* p = Add("P", 0, 0, 10, 10);
    // A, B and C belong to P, not to the manager, so the nested walk goes through P's child list.
    FakeWidget* a = Make("A", 0, 0, 1, 1);
    FakeWidget* b = Make("B", 0, 0, 1, 1);
    FakeWidget* c = Make("C", 0, 0, 1, 1);
    for (FakeWidget* w : {a, b, c}) p->AppendChild(w);
    // Q is a top-level sibling after P, reached by the manager's own walk.
    FakeWidget* q = Add("Q", 0, 0, 1, 1);
    int depth = 0;
    b->onTick = [&] {
        // Only the outer B tick makes changes and recurses. The nested B tick sees depth 1 and
        // does nothing, which ends the recursion.
        if (depth++ == 0) {
            manager.DetachChild(q);  // the outer walk of the manager must not reach Q
            p->DetachChild(c);       // nor C, from either walk
            manager.TickAll();
        }
    };
    manager.TickAll();
    // The outer walk logs P, A, B, then the nested walk logs P, A, B. Neither walk reaches C or Q
    // afterwards.
    EXPECT_EQ(log.events, (Events{"P.tick", "A.tick", "B.tick", "P.tick", "A.tick", "B.tick"}));
    // The nested walk counts as a separate manager tick.
    EXPECT_EQ(manager.GetTickCount(), 2);
    log.Clear();
    // Depth is now above zero, so B does nothing; Q and C stay out for good.
    manager.TickAll();
    EXPECT_EQ(log.events, (Events{"P.tick", "A.tick", "B.tick"}));
}

TEST_F(ManagerTest, EachWidgetTicksOncePerManagerTickUnlessTheMaskStopsIt) {
    FakeWidget* a = Add("A", 0, 0, 1, 1);
    FakeWidget* b = Add("B", 0, 0, 1, 1);
    // Appending and detaching A again during the walk does not tick it twice.
    b->onTick = [&] {
        manager.DetachChild(a);
        manager.AppendChild(a);
    };
    manager.TickAll();
    EXPECT_EQ(a->GetTickCount(), 1);
    // One walk leaves the last tick number at 1.
    EXPECT_EQ(manager.GetLastTick(), 1u);
    // Cleared so later walks stop moving A around.
    b->onTick = nullptr;

    // A modal layer whose modifier removes the tick bit freezes what lies behind.
    manager.PushModal(a, MaskModifier(0, Brisk::CAPABILITY_TICK));
    log.Clear();
    // A is now the top-level widget in front, so only it is above the modal boundary; B lies
    // behind and loses its tick.
    manager.TickAll();
    manager.TickAllFraction(0.5f);
    // The fake logs the fraction as a percentage: 0.5 gives "50".
    EXPECT_EQ(log.events, (Events{"A.tick", "A.fraction 50"}));
    manager.PopModal(a);
    log.Clear();
    manager.TickAllFraction(0.25f);
    // With the layer gone both get the fraction again, in tree order: B first, then A, which was
    // re-appended after B.
    EXPECT_EQ(log.events, (Events{"B.fraction 25", "A.fraction 25"}));
}

// ---------------------------------------------------------------------------
// Hover

TEST_F(ManagerTest, HoverEntersAndLeavesWithLocalMoves) {
    FakeWidget* a = Add("A", 10, 10, 20, 20);
    FakeWidget* b = Add("B", 50, 10, 20, 20);
    // Only B asks for a hover cursor, so the host sees kind 1 when B is entered and 0 when it is
    // left; A changes nothing.
    b->SetHoverCursor(true);
    // Local coordinates subtract A's origin: (15, 16) minus (10, 10) gives 5,6. The enter comes
    // before the first move.
    manager.PointerMoved(15, 16);
    manager.PointerMoved(15, 16);  // same place: no move event
    manager.PointerMoved(16, 16);
    // (55, 12) minus B's origin (50, 10) gives 5,2.
    manager.PointerMoved(55, 12);
    // Over no widget: B leaves and nothing is hovered.
    manager.PointerMoved(90, 90);
    EXPECT_EQ(log.events, (Events{"A.enter", "A.move 5,6", "A.move 6,6", "A.leave", "B.enter", "B.move 5,2",
                                  "B.leave"}));
    EXPECT_EQ(host.cursorKinds, (std::vector<int>{1, 0}));
    EXPECT_EQ(manager.GetHoveredWidget(), nullptr);
    EXPECT_FALSE(a->IsHovered());

    manager.PointerMoved(15, 15);
    EXPECT_TRUE(a->IsHovered());
    log.Clear();
    // Leaving the window sends a leave to the hovered widget and marks the pointer as outside.
    manager.PointerLeftWindow(0, 0);
    EXPECT_EQ(log.events, (Events{"A.leave"}));
    EXPECT_FALSE(manager.IsPointerInWindow());
}

// Hover is recomputed whenever the tree changes under the pointer, with no pointer move needed.
TEST_F(ManagerTest, ChangesUnderAStillPointerUpdateHover) {
    FakeWidget* a = Add("A", 0, 0, 50, 50);
    FakeWidget* b = Add("B", 60, 0, 20, 20);
    manager.PointerMoved(10, 10);
    EXPECT_EQ(manager.GetHoveredWidget(), a);

    b->MoveTo(0, 0);  // moved under the pointer, in front of A
    EXPECT_EQ(manager.GetHoveredWidget(), b);
    b->SetShown(false);
    EXPECT_EQ(manager.GetHoveredWidget(), a);
    FakeWidget* c = Add("C", 5, 5, 10, 10);
    EXPECT_EQ(manager.GetHoveredWidget(), c);
    // C was added last, so it is in front of A. Inactive, it also ends the hit test, so A behind
    // it is not hovered either.
    c->SetInactive(true);
    EXPECT_EQ(manager.GetHoveredWidget(), nullptr) << "inactive: forgotten and it stops the hit test";
    c->SetInactive(false);
    EXPECT_EQ(manager.GetHoveredWidget(), c) << "active again under the pointer";
    // A detached widget loses hover, and its own hovered flag is cleared too.
    manager.DetachChild(c);
    EXPECT_NE(manager.GetHoveredWidget(), c);
    EXPECT_FALSE(c->IsHovered());
}

// ---------------------------------------------------------------------------
// Presses and drags

TEST_F(ManagerTest, FirstPressedWidgetKeepsEveryButtonUntilAllAreUp) {
    FakeWidget* a = Add("A", 0, 0, 20, 20);
    FakeWidget* b = Add("B", 50, 50, 20, 20);
    Widget* pressedDuringRelease = a;
    // Records what the manager reports as pressed while A's release handler runs.
    a->onRelease = [&] { pressedDuringRelease = manager.GetPressedWidget(); };

    // Code 1 is the left button and -1 the right, as the click-code table in the widget tests
    // shows.
    manager.PointerPressed(5, 5, 1);
    manager.PointerPressed(55, 56, -1);  // over B: still A, coordinates relative to A
    // Held buttons form a mask: left bit 1 plus right bit 2 gives 3.
    EXPECT_EQ(manager.GetHeldButtons(), 3);
    manager.PointerReleased(55, 56, -1);
    EXPECT_EQ(pressedDuringRelease, a) << "A keeps the left button";
    EXPECT_TRUE(a->IsPressed() == false);
    manager.PointerReleased(6, 7, 1);
    // On the last release the pressed widget is cleared before A's handler runs, so the handler
    // sees nullptr.
    EXPECT_EQ(pressedDuringRelease, nullptr) << "cleared before the last release is delivered";
    EXPECT_EQ(manager.GetHeldButtons(), 0);
    // A sits at the origin, so its local coordinates equal the screen ones.
    EXPECT_EQ(log.With("A.press"), (Events{"A.press 5,5 1", "A.press 55,56 -1"}));
    EXPECT_EQ(log.With("A.release"), (Events{"A.release 55,56 -1", "A.release 6,7 1"}));
    EXPECT_TRUE(log.With("B.press").empty());
    (void)b;
}

// A press over no widget still counts as held, so the moves that follow are treated as a drag, not
// hover.
TEST_F(ManagerTest, PressOutsideEveryWidgetIsHeldAndItsReleaseConsumed) {
    FakeWidget* a = Add("A", 0, 0, 20, 20);
    manager.PointerPressed(50, 50, 1);
    EXPECT_EQ(manager.GetHeldButtons(), 1);
    EXPECT_EQ(manager.GetButtonsDown(), 1);
    manager.PointerMoved(5, 5);  // a drag: nothing becomes hovered
    EXPECT_EQ(manager.GetHoveredWidget(), nullptr);
    manager.PointerReleased(5, 5, 1);
    EXPECT_TRUE(log.With("A.release").empty());
    EXPECT_EQ(manager.GetHeldButtons(), 0);
    // After the release, hover is recomputed at (5, 5) without another move.
    EXPECT_EQ(manager.GetHoveredWidget(), a) << "hover resumes after the release";
}

// Front was added after Back and covers (15, 15). Being inactive, it swallows the press, and Back
// behind it gets nothing.
TEST_F(ManagerTest, InactiveWidgetInFrontBlocksThePress) {
    Add("Back", 0, 0, 50, 50);
    FakeWidget* front = Add("Front", 10, 10, 10, 10);
    front->SetInactive(true);
    manager.PointerPressed(15, 15, 1);
    EXPECT_EQ(manager.GetPressedWidget(), nullptr);
    EXPECT_TRUE(log.With("Back.press").empty());
    EXPECT_TRUE(log.With("Front.press").empty());
}

TEST_F(ManagerTest, DuringADragOnlyThePressedWidgetCanBeHovered) {
    FakeWidget* a = Add("A", 0, 0, 20, 20);
    Add("B", 30, 0, 20, 20);
    manager.PointerMoved(5, 5);
    manager.PointerPressed(5, 5, 1);
    log.Clear();
    manager.PointerMoved(35, 5);  // over B
    manager.PointerMoved(40, 5);
    manager.PointerMoved(6, 6);  // back over A
    // Only A gets drag events, in its own coordinates. It leaves when the pointer crosses onto B
    // and enters again on return, and each drag is logged before the leave or enter. B is never
    // entered.
    EXPECT_EQ(log.events, (Events{"A.drag 35,5", "A.leave", "A.drag 40,5", "A.drag 6,6", "A.enter"}));
    EXPECT_EQ(manager.GetHoveredWidget(), a);
    log.Clear();
    manager.PointerMoved(35, 5);
    manager.PointerReleased(35, 5, 1);  // released over B: B becomes hovered
    // Releasing ends the drag: A gets its release first, then B is entered with local 5,5, from 35
    // minus 30.
    EXPECT_EQ(log.events, (Events{"A.drag 35,5", "A.leave", "A.release 35,5 1", "B.enter", "B.move 5,5"}));
}

// C's screen origin is P's (10, 10) plus its own (5, 5), so every C event below is the screen
// point minus 15: (16, 17) gives 1,2; (40, 40) gives 25,25; (20, 20) gives 5,5; (21, 22) gives
// 6,7.
TEST_F(ManagerTest, NestedPressedWidgetGetsLocalCoordinatesEverywhere) {
    FakeWidget* p = Add("P", 10, 10, 50, 50);
    FakeWidget* c = Make("C", 5, 5, 20, 20);
    p->AppendChild(c);
    manager.PointerPressed(16, 17, 1);
    manager.PointerPressed(40, 40, -1);
    manager.PointerMoved(20, 20);
    manager.PointerReleased(21, 22, -1);
    // Every event of the pressed widget is in its own coordinates (a press
    // tracks the pointer first, so C leaves while the pointer is over P).
    EXPECT_EQ(log.With("C."), (Events{"C.enter", "C.move 1,2", "C.press 1,2 1", "C.leave", "C.press 25,25 -1",
                                      "C.drag 5,5", "C.enter", "C.release 6,7 -1", "C.move 6,7"}));
}

TEST_F(ManagerTest, ReleasingItselfDuringReleaseIsSafe) {
    // A dialog button removes (and deletes) its dialog from its release handler.
    FakeWidget* a = Add("A", 0, 0, 20, 20);
    // A hidden B at the same place stays as the only child and cannot become hovered once A is
    // gone.
    Add("B", 0, 0, 20, 20)->SetShown(false);
    a->onRelease = [&] {
        manager.DetachChild(a);
        // `owned.front()` is A, which is deleted inside its own release handler. The manager must
        // drop every reference to it before going on.
        owned.front().reset();
    };
    manager.PointerMoved(5, 5);
    manager.PointerPressed(5, 5, 1);
    manager.PointerReleased(5, 5, 1);
    EXPECT_EQ(manager.GetHoveredWidget(), nullptr);
    EXPECT_EQ(manager.GetPressedWidget(), nullptr);
    EXPECT_EQ(manager.GetChildren().size(), 1u);
}

TEST_F(ManagerTest, FocusLossReleasesPressedButtons) {
    FakeWidget* a = Add("A", 0, 0, 20, 20);
    manager.PointerPressed(5, 5, 1);
    // Code 3 is the middle button.
    manager.PointerPressed(5, 5, 3);
    manager.PointerMoved(8, 9);
    log.Clear();
    // Losing focus alone delivers nothing here. ReleasePressedButtons then sends one release per
    // held button, at the last pointer position (8, 9), in the order left then middle.
    manager.OnAppFocusLost();
    manager.ReleasePressedButtons();
    EXPECT_EQ(log.events, (Events{"A.release 8,9 1", "A.release 8,9 3"}));
    EXPECT_EQ(manager.GetButtonsDown(), 0);
    EXPECT_EQ(manager.GetHeldButtons(), 0);
    EXPECT_FALSE(a->IsPressed());

    // Buttons held outside every widget are forgotten too: the next move
    // tracks the pointer instead of dragging.
    manager.OnAppFocusGained();
    // A press over no widget, forgotten by the next focus loss.
    manager.PointerPressed(90, 90, 1);
    manager.OnAppFocusLost();
    manager.ReleasePressedButtons();
    manager.PointerMoved(5, 5);
    EXPECT_EQ(manager.GetHoveredWidget(), a);
}

// ---------------------------------------------------------------------------
// Keys and focus

TEST_F(ManagerTest, KeysCharsAndWheelGoToTheFocusWidget) {
    FakeWidget* a = Add("A", 0, 0, 20, 20);
    FakeWidget* b = Add("B", 30, 0, 20, 20);
    // Only a focusable widget takes the focus from a click.
    a->focusable = true;
    manager.PointerPressed(5, 5, 1);
    manager.PointerReleased(5, 5, 1);
    EXPECT_EQ(manager.GetFocusWidget(), a);
    EXPECT_TRUE(a->HasFocus());
    // B is not focusable, so clicking it leaves the focus on A.
    manager.PointerPressed(35, 5, 1);  // B does not take the focus
    manager.PointerReleased(35, 5, 1);
    EXPECT_EQ(manager.GetFocusWidget(), a);
    log.Clear();

    manager.PointerMoved(35, 5);
    manager.PointerWheel(-2);  // to the focus widget, not to B under the pointer
    manager.KeyPressed(65);
    manager.CharTyped('a');
    manager.KeyReleased(65);
    manager.KeyPressed(300);  // delivered, never recorded
    manager.KeyReleased(300);
    // Key 17 acts as Ctrl, which changes how the Tab that follows is handled.
    manager.KeyPressed(17);
    manager.KeyPressed(9);
    manager.CharTyped(9);  // Ctrl+Tab: the character and the release are dropped
    manager.KeyReleased(9);
    EXPECT_EQ(log.With("A."), (Events{"A.wheel -2", "A.keydown 65", "A.char 97", "A.keyup 65", "A.keydown 300",
                                      "A.keyup 300", "A.keydown 17", "A.keydown 9"}));
    // Ctrl is still down. Tab is no longer down, because its release clears the key state even
    // though the release is not delivered.
    EXPECT_TRUE(manager.IsKeyDown(17));
    EXPECT_FALSE(manager.IsKeyDown(9));
    EXPECT_FALSE(manager.IsKeyDown(300));
    EXPECT_TRUE(log.With("B.wheel").empty());
    (void)b;
}

TEST_F(ManagerTest, AppFocusLossReleasesHeldKeysThenTheFocus) {
    FakeWidget* a = Add("A", 0, 0, 20, 20);
    // MoveFocus works without the focusable flag, which only matters for clicks.
    manager.MoveFocus(a);
    for (int key : {65, 17, 9, 254}) manager.KeyPressed(key);
    log.Clear();
    manager.OnAppFocusLost();
    manager.OnAppFocusLost();  // already lost: nothing
    // The releases come in ascending key-code order (17, 65, 254), not in press order.
    EXPECT_EQ(log.events, (Events{"A.keyup 17", "A.keyup 65", "A.keyup 254", "A.unfocus"}))
        << "Tab skipped while Ctrl is down";
    for (int key : {9, 17, 65, 254}) EXPECT_FALSE(manager.IsKeyDown(key));
    EXPECT_EQ(manager.GetFocusWidget(), a) << "the focus widget stays for when the application returns";
    log.Clear();
    manager.OnAppFocusGained();
    EXPECT_EQ(log.events, (Events{"A.focus"}));

    // Focus moved while the application is inactive is not announced.
    FakeWidget* b = Add("B", 0, 0, 1, 1);
    manager.OnAppFocusLost();
    log.Clear();
    manager.MoveFocus(b);
    EXPECT_EQ(log.With("B."), (Events{}));
    EXPECT_EQ(manager.GetFocusWidget(), b);

    // A widget on the stack that belongs to no manager.
    FakeWidget stranger("S", &log);
    manager.MoveFocus(&stranger);  // not in this manager: no focus at all
    EXPECT_EQ(manager.GetFocusWidget(), nullptr);
}

// ---------------------------------------------------------------------------
// Modal layers

TEST_F(ManagerTest, ModalLayerLetsGoOfWhatLiesBehindAndGivesTheFocusBack) {
    FakeWidget* game = Add("Game", 0, 0, 100, 100);
    game->focusable = true;
    manager.PointerMoved(5, 5);
    // Game is focusable, so this press gives it the focus as well as holding the left button.
    manager.PointerPressed(5, 5, 1);  // focus + press on the game
    // The dialog is added after Game, so it lies in front.
    FakeWidget* dialog = Add("Dialog", 40, 40, 20, 20);
    log.Clear();

    manager.PushModal(dialog);
    // Pushing a layer takes hover, the held press and the focus from what lies behind, in that
    // order.
    EXPECT_EQ(log.events, (Events{"Game.leave", "Game.release 5,5 1", "Game.unfocus"}));
    EXPECT_EQ(manager.GetModalWidget(), dialog);
    EXPECT_EQ(manager.GetBehindModalModifier(), MaskModifier(0, 0x30));

    log.Clear();
    // The button Game held was already released by PushModal, so this release reaches nobody.
    manager.PointerReleased(5, 5, 1);
    manager.PointerPressed(5, 5, 1);  // behind the dialog: nobody
    manager.PointerReleased(5, 5, 1);
    manager.PointerPressed(45, 45, 1);
    manager.PointerReleased(45, 45, 1);
    EXPECT_TRUE(log.With("Game.").empty());
    // (45, 45) minus the dialog's origin (40, 40) gives the logged 5,5.
    EXPECT_EQ(log.With("Dialog.press"), (Events{"Dialog.press 5,5 1"}));

    manager.PopModal(game);  // not the top layer: nothing
    EXPECT_EQ(manager.GetModalWidget(), dialog);
    log.Clear();
    manager.PopModal(dialog);
    EXPECT_EQ(manager.GetModalWidget(), nullptr);
    // The focus comes back to Game, the widget that had it when the layer was pushed, and Game is
    // told.
    EXPECT_EQ(manager.GetFocusWidget(), game);
    EXPECT_EQ(log.With("Game."), (Events{"Game.focus"}));
    EXPECT_TRUE(manager.GetModalStack().empty());
}

TEST_F(ManagerTest, RemovedLayersUnwindTogether) {
    FakeWidget* game = Add("Game", 0, 0, 100, 100);
    manager.MoveFocus(game);
    FakeWidget* first = Add("First", 0, 0, 10, 10);
    // The first layer records Game as its previous focus.
    manager.PushModal(first);
    FakeWidget* second = Add("Second", 20, 0, 10, 10);
    manager.PushModal(second);
    EXPECT_EQ(manager.GetModalStack().size(), 2u);

    // The first dialog is removed while the second is on top: its pop does
    // nothing, and the second layer's reference to it is dropped.
    manager.DetachChild(first);
    manager.PopModal(first);
    // `owned[1]` is First, in creation order Game, First, Second.
    owned[1].reset();
    EXPECT_EQ(manager.GetModalStack().size(), 2u);
    // The second layer's previous-modal link to First is cleared, so it cannot point at freed
    // memory.
    EXPECT_EQ(manager.GetModalStack().back().previousModal, nullptr);

    manager.DetachChild(second);
    // Popping Second unwinds First's stale entry with it. The focus returns to Game, saved by the
    // first layer.
    manager.PopModal(second);
    EXPECT_TRUE(manager.GetModalStack().empty());
    EXPECT_EQ(manager.GetModalWidget(), nullptr);
    EXPECT_EQ(manager.GetBehindModalModifier(), MaskModifier());
    EXPECT_EQ(manager.GetFocusWidget(), game);
}

TEST_F(ManagerTest, LeavingTheTreeDropsReferencesToTheWholeSubtree) {
    FakeWidget* panel = Add("Panel", 0, 0, 50, 50);
    FakeWidget* field = Make("Field", 10, 10, 20, 20);
    panel->AppendChild(field);
    manager.MoveFocus(field);
    manager.PointerMoved(15, 15);
    EXPECT_EQ(manager.GetHoveredWidget(), field);
    FakeWidget* dialog = Add("Dialog", 60, 60, 20, 20);
    manager.PushModal(dialog);
    // The dialog layer saved Field as the focus to give back later.
    ASSERT_EQ(manager.GetModalStack().back().previousFocus, field);
    manager.PushModal(panel, MaskModifier());  // the panel is a modal layer too
    // Inside the panel's layer, Field gets hover, press and focus again, so all three references
    // must be dropped at the detach.
    manager.MoveFocus(field);
    manager.PointerMoved(15, 15);
    manager.PointerPressed(15, 15, 1);
    log.Clear();

    manager.DetachChild(panel);
    // Field's local point is 15 minus its screen origin of 10, giving 5,5. Leave, release and
    // unfocus arrive in the same order as for a pushed layer.
    EXPECT_EQ(log.events, (Events{"Field.leave", "Field.release 5,5 1", "Field.unfocus"}));
    EXPECT_EQ(manager.GetFocusWidget(), nullptr);
    EXPECT_EQ(manager.GetPressedWidget(), nullptr);
    EXPECT_EQ(manager.GetModalWidget(), nullptr);
    // No layer may still name a widget of the detached subtree.
    for (const auto& entry : manager.GetModalStack()) {
        EXPECT_NE(entry.previousFocus, field);
        EXPECT_NE(entry.previousModal, panel);
    }
    owned[1].reset();  // the field is deleted: nothing may call it any more
    // `owned[0]` is the panel, deleted before its pop. PopModal must not touch it.
    owned[0].reset();
    // Both pops end with an empty stack and no focus, since Field's reference was dropped instead
    // of being restored.
    manager.PopModal(panel);
    manager.PopModal(dialog);
    EXPECT_TRUE(manager.GetModalStack().empty());
    EXPECT_EQ(manager.GetFocusWidget(), nullptr);
}

TEST_F(ManagerTest, DeletingAWidgetStillInTheTreeDropsEveryReference) {
    FakeWidget* panel = Add("Panel", 0, 0, 50, 50);
    FakeWidget* field = Make("Field", 10, 10, 20, 20);
    panel->AppendChild(field);
    manager.MoveFocus(field);
    manager.PointerMoved(15, 15);
    manager.PointerPressed(15, 15, 1);
    manager.PushModal(panel);
    owned[0].reset();  // the panel goes without being detached first
    EXPECT_TRUE(manager.GetChildren().empty());
    EXPECT_EQ(manager.GetFocusWidget(), nullptr);
    EXPECT_EQ(manager.GetHoveredWidget(), nullptr);
    EXPECT_EQ(manager.GetPressedWidget(), nullptr);
    EXPECT_EQ(manager.GetModalWidget(), nullptr);
    // Field is still alive but lost its parent and manager when the panel was deleted.
    EXPECT_EQ(field->GetParent(), nullptr);
    EXPECT_EQ(field->GetManager(), nullptr);
    // None of these may reach the deleted panel or Field.
    manager.PointerReleased(15, 15, 1);
    manager.KeyPressed(65);
    manager.TickAll();
}

TEST_F(ManagerTest, FocusHandlerDetachingThePressTargetIsSafe) {
    FakeWidget* old = Add("Old", 0, 0, 10, 10);
    FakeWidget* target = Add("Target", 20, 0, 10, 10);
    target->focusable = true;
    manager.MoveFocus(old);
    // When the press on Target moves the focus off Old, Old's handler takes Target out of the
    // tree.
    old->onFocusLost = [&] { manager.DetachChild(target); };
    // The focus moves before the press is delivered. Once Target is detached, the press goes
    // nowhere and the focus ends up on nobody.
    manager.PointerPressed(25, 5, 1);
    EXPECT_TRUE(log.With("Target.press").empty());
    EXPECT_EQ(manager.GetPressedWidget(), nullptr);
    EXPECT_EQ(manager.GetFocusWidget(), nullptr);
}

// ---------------------------------------------------------------------------
// Painting

TEST_F(ManagerTest, PaintsInvalidatedWidgetsBackToFrontClippedToTheirBounds) {
    Brisk::MemoryImage screen(nullptr);
    MakeBlank(screen, 6, 3);
    manager.SetScreenSize(6, 3);
    // Without a screen image nothing is painted and the call returns false.
    EXPECT_FALSE(manager.PaintScreen()) << "no screen image yet";

    manager.SetScreenImage(&screen);
    FakeWidget* back = Add("Back", 0, 0, 4, 3);
    back->fill = 0xFFFF0000u;
    FakeWidget* front = Add("Front", 2, 1, 3, 1);
    front->fill = 0xFF00FF00u;
    // Inner's screen position is Front's (2, 1) plus (1, 0), giving (3, 1).
    FakeWidget* inner = Make("Inner", 1, 0, 1, 1);
    inner->fill = 0xFF0000FFu;
    front->AppendChild(inner);
    // Hidden would cover the whole screen but is not shown, so it is neither painted nor visible
    // in the picture.
    FakeWidget* hidden = Add("Hidden", 0, 0, 6, 3);
    hidden->fill = 0xFF0000FFu;
    hidden->SetShown(false);
    log.Clear();

    EXPECT_TRUE(manager.PaintScreen());
    EXPECT_EQ(log.events, (Events{"Back.paint", "Front.paint", "Inner.paint"}));
    // Row 1 has Back at x 0 to 1, Front at 2 and 4, and Inner at 3; x 5 is outside every widget.
    EXPECT_EQ(Picture(screen), (std::vector<std::string>{"RRRR..", "RRGBG.", "RRRR.."}));
    // One lock and one unlock wrap the whole paint.
    EXPECT_EQ(host.locks, 1);
    EXPECT_EQ(host.unlocks, 1);
    // A 2D host gets quick scaling; with threeD set below, painting switches to smooth sampling.
    EXPECT_TRUE(back->sawQuickScaling);
    EXPECT_FALSE(back->sawSmoothSampling);
    // Front is clipped to its own screen bounds.
    EXPECT_EQ(front->sawClip, Rect(2, 1, 3, 1));

    log.Clear();
    EXPECT_FALSE(manager.PaintScreen()) << "nothing invalidated";
    EXPECT_EQ(log.events, (Events{}));

    front->Invalidate();  // opaque: only it (and what is in front of it)
    host.threeD = true;
    // A failed lock still lets the paint go on, but no unlock follows it; the counts cover all
    // three paint calls.
    host.lockResult = false;
    EXPECT_TRUE(manager.PaintScreen());
    EXPECT_EQ(log.events, (Events{"Front.paint", "Inner.paint"}));
    EXPECT_TRUE(front->sawSmoothSampling);
    EXPECT_FALSE(front->sawQuickScaling);
    EXPECT_EQ(host.locks, 3);
    EXPECT_EQ(host.unlocks, 2) << "a failed lock is not undone";
}

TEST_F(ManagerTest, ShowingAWidgetRepaintsTheWidgetsInFrontOfIt) {
    Brisk::MemoryImage screen(nullptr);
    MakeBlank(screen, 3, 1);
    manager.SetScreenSize(3, 1);
    manager.SetScreenImage(&screen);
    FakeWidget* back = Add("Back", 0, 0, 3, 1);
    back->fill = 0xFFFF0000u;
    Add("Front", 1, 0, 1, 1)->fill = 0xFF00FF00u;
    // The hidden Back is skipped, and only Front's green pixel shows.
    back->SetShown(false);
    EXPECT_TRUE(manager.PaintScreen());
    EXPECT_EQ(Picture(screen)[0], ".G.");
    // Painting clears the mark of the hidden Back even though it is not painted.
    EXPECT_FALSE(back->IsInvalidated());

    // Showing Back repaints it and Front in front of it; without Front's repaint, red would cover
    // the middle pixel.
    back->SetShown(true);
    EXPECT_TRUE(manager.PaintScreen());
    EXPECT_EQ(Picture(screen)[0], "RGR");
}

TEST_F(ManagerTest, PaintWalkUsesTheBehindMaskUntilTheModalWidget) {
    Brisk::MemoryImage screen(nullptr);
    MakeBlank(screen, 4, 1);
    manager.SetScreenSize(4, 1);
    manager.SetScreenImage(&screen);
    FakeWidget* back = Add("Back", 0, 0, 2, 1);
    FakeWidget* dialog = Add("Dialog", 2, 0, 2, 1);
    // The layer's modifier removes the paint bit from everything behind the dialog.
    manager.PushModal(dialog, MaskModifier(0, Brisk::CAPABILITY_PAINT));
    manager.InvalidateAll();
    log.Clear();
    EXPECT_TRUE(manager.PaintScreen());
    EXPECT_EQ(log.events, (Events{"Dialog.paint"}));
    // Back was marked by InvalidateAll and not painted, yet its mark is cleared like the dialog's.
    EXPECT_FALSE(back->IsInvalidated());
}

}  // namespace
