/*
 * Routes pointer, key and focus events to the widgets of one tree and keeps the hovered, pressed,
 * focused and modal widgets consistent while widget handlers run and possibly change them. Pointer
 * events go through TrackPointer, which finds the widget under the pointer and sends leave and
 * enter events. PointerPressed and PointerReleased bind a press to one widget until every held
 * button is up. Modal layers form a stack of saved modal widget, focus and behind-modifier, which
 * PopModal restores. ForgetWidget and ForgetSubtree drop references to widgets that leave, while
 * ticking and painting walk the tree with flags from MakeWalkFlags.
 */
#include "engine/app/WidgetManager.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace Brisk {

// The root's own mManager is itself. TrackPointer and MoveFocus compare a widget's mManager with
// this pointer to tell whether the widget still belongs to this manager.
WidgetManager::WidgetManager(WidgetManagerHost* host) : mHost(host) { mManager = this; }

WidgetManager::~WidgetManager() {
    // The children outlive the manager: they must not point back to it.
    ReleaseChildren();
    mManager = nullptr;
}

// Inverse of the tables in ReleaseButtonsOf: 3 gives 4, any negative code (-1, -2) gives 2, and
// every other code, including the double-click code 2, gives 1. A double-click therefore holds the
// same bit as a single click.
int WidgetManager::ButtonBitOf(int clickCode) {
    if (clickCode == 3) return kMiddleBit;
    if (clickCode < 0) return kRightBit;
    return kLeftBit;
}

bool WidgetManager::IsKeyDown(int keyCode) const {
    // The range test runs before the lookup, so codes such as -1 or 255 never index the 255-entry
    // table.
    return keyCode >= 0 && keyCode < kKeyTableSize && mKeyTable[size_t(keyCode)] != 0;
}

WalkFlags WidgetManager::MakeWalkFlags() const {
    WalkFlags flags;
    flags.aboveMask = CAPABILITY_DEFAULT;
    // Widgets behind a modal layer get the default capability set passed through the current
    // behind modifier.
    flags.behindMask = mBehindModifier.Apply(flags.aboveMask);
    // above is false while any modal widget is set; PaintScreen turns it on once its walk reaches
    // that widget.
    flags.above = mModalWidget == nullptr;
    return flags;
}

void WidgetManager::SetScreenSize(int width, int height) {
    mScreenWidth = width;
    mScreenHeight = height;
    // The root's bounds are the screen: occlusion tests clip to them.
    mWidth = width;
    mHeight = height;
}

// ---------------------------------------------------------------------------
// Ticking and painting

bool WidgetManager::TickAll() {
    // Flags are rebuilt on every tick, so a modal layer pushed or popped between ticks takes
    // effect at the next one.
    WalkFlags flags = MakeWalkFlags();
    ++mTickCount;
    mLastTick = uint32_t(mTickCount);
    TickTree(flags);
    // The result is the manager's own flag, not whether any child was invalidated.
    return mInvalidated;
}

void WidgetManager::TickAllFraction(float ticks) {
    WalkFlags flags = MakeWalkFlags();
    TickFractionTree(flags, ticks);
}

bool WidgetManager::PaintScreen() {
    WalkFlags flags = MakeWalkFlags();
    int invalidated = 0;
    // Only direct children are counted. When none is marked, the lock is still taken and released
    // but nothing is painted.
    for (const Widget* child : mChildren)
        if (child->IsInvalidated()) ++invalidated;
    // Without a screen image the marks stay for the image to come.
    if (!mScreenImage) return false;

    Image* image = mScreenImage;
    Graphics g(image);
    // A null host means no lock, and the unlock at the end runs only when this lock succeeded.
    const bool locked = mHost && mHost->LockScreenImage(image);
    bool painted = false;
    if (invalidated > 0) {
        // Each child's copy gets quick scaling in 2D and smooth sampling in 3D, so one child's
        // settings never carry over to the next.
        const bool threeD = mHost && mHost->Is3DMode();
        ChildWalk walk(*this);
        while (Widget* child = walk.Next()) {
            // In walk order, the modal widget and every widget after it paint with above true;
            // widgets before it keep the false value from MakeWalkFlags.
            if (child == mModalWidget) flags.above = true;
            if (!child->IsInvalidated()) continue;
            if (!child->IsShown()) {
                // Nothing to paint. Dropping the mark lets showing the widget
                // later invalidate the widgets in front of it as well.
                child->SetInvalidated(false);
                continue;
            }
            // Each child paints through its own copy of the context, translated to the child's
            // position, so it draws in local coordinates.
            Graphics copy(g);
            copy.SetQuickScaling(!threeD);
            copy.SetSmoothSampling(threeD);
            copy.Translate(child->GetX(), child->GetY());
            child->PaintTree(flags, &copy);
            child->SetInvalidated(false);
            painted = true;
        }
    }
    if (locked) mHost->UnlockScreenImage(image);
    return painted;
}

// ---------------------------------------------------------------------------
// Pointer

void WidgetManager::LeaveHovered() {
    // The hovered pointer is cleared before OnPointerLeave runs. A handler that sets a new hover
    // through TrackPointer or EnterHovered is therefore not overwritten here.
    Widget* widget = mHoveredWidget;
    if (!widget) return;
    mHoveredWidget = nullptr;
    widget->mIsHovered = false;
    widget->OnPointerLeave();
    if (widget->mHoverCursor) widget->ApplyHoverCursor(false);
}

// Callers leave the previous hover first; this method only enters.
void WidgetManager::EnterHovered(Widget* widget) {
    mHoveredWidget = widget;
    widget->mIsHovered = true;
    widget->OnPointerEnter();
    // The hover cursor is applied only if the enter handler left this widget hovered.
    if (mHoveredWidget == widget && widget->mHoverCursor) widget->ApplyHoverCursor(true);
}

void WidgetManager::TrackPointer(int x, int y) {
    // moved is computed before the stored position is overwritten. A repeated event at the same
    // spot over the same widget sends no OnPointerMove.
    const bool moved = x != mLastPointerX || y != mLastPointerY;
    mLastPointerX = x;
    mLastPointerY = y;
    int lx = 0, ly = 0;
    // lx and ly receive the position local to the widget found.
    Widget* widget = FindWidgetAt(x, y, CAPABILITY_DEFAULT, nullptr, &lx, &ly);
    if (widget != mHoveredWidget) {
        LeaveHovered();
        // The leave handler may have taken the new widget out of the tree.
        if (!widget || widget->mManager != this || mHoveredWidget) return;
        EnterHovered(widget);
        // The entered widget gets a move at once, unless its enter handler moved the hover
        // elsewhere.
        if (mHoveredWidget == widget) widget->OnPointerMove(lx, ly);
    } else if (widget && moved) {
        widget->OnPointerMove(lx, ly);
    }
}

void WidgetManager::RecheckHover() {
    // While a press is held, this only ever leaves the hover, when the pointer is no longer over
    // the pressed widget; it never enters a new one. Without a press it re-runs TrackPointer at
    // the last position, but only while the pointer is in the window.
    if (mPressedWidget) {
        if (mHoveredWidget &&
            FindWidgetAt(mLastPointerX, mLastPointerY, CAPABILITY_DEFAULT) != mPressedWidget)
            LeaveHovered();
    } else if (mPointerInWindow) {
        TrackPointer(mLastPointerX, mLastPointerY);
    }
}

bool WidgetManager::PointerMoved(int x, int y) {
    // Any held button turns a move into a drag. This includes a button pressed outside every
    // widget (mPressedWidget null): then no widget gets the drag, and the hover can only be
    // dropped.
    if (mHeldButtons) {
        PointerDragged(x, y);
    } else {
        mPointerInWindow = true;
        TrackPointer(x, y);
    }
    return true;
}

void WidgetManager::PointerDragged(int x, int y) {
    mPointerInWindow = true;
    mLastPointerX = x;
    mLastPointerY = y;
    if (mHoveredWidget && mHoveredWidget != mPressedWidget) LeaveHovered();
    if (Widget* pressed = mPressedWidget) {
        int lx = 0, ly = 0;
        // The drag goes to the pressed widget in its local coordinates even when the pointer is
        // outside that widget.
        pressed->ScreenToLocal(x, y, lx, ly);
        pressed->OnPointerDrag(lx, ly);
    }
    // While dragging only the pressed widget can be hovered.
    Widget* under = FindWidgetAt(x, y, CAPABILITY_DEFAULT);
    if (under && under == mPressedWidget) {
        if (!mHoveredWidget) EnterHovered(under);
    } else if (mHoveredWidget) {
        LeaveHovered();
    }
}

bool WidgetManager::PointerPressed(int x, int y, int clickCode) {
    const int bit = ButtonBitOf(clickCode);
    mButtonsDown |= bit;
    // Hover is updated before the press is routed, so the pressed widget is normally already the
    // hovered one when OnPress arrives.
    TrackPointer(x, y);
    int lx = 0, ly = 0;
    Widget* target = FindWidgetAt(x, y, CAPABILITY_DEFAULT, nullptr, &lx, &ly);
    // The widget that took the first press keeps every press until all
    // buttons are up.
    if (mPressedWidget) {
        target = mPressedWidget;
        target->ScreenToLocal(x, y, lx, ly);
    }
    // The bit is held even when no widget is under the pointer, so later moves take the drag path
    // until release.
    mHeldButtons |= bit;
    mPressedWidget = target;
    if (!target) return true;
    if (target->AcceptsFocus()) {
        // Focus moves before OnPress, so the widget handles the press already focused.
        MoveFocus(target);
        // A focus handler may have taken the widget away.
        if (mPressedWidget != target) return true;
    }
    target->mIsPressed = true;
    target->OnPress(lx, ly, clickCode);
    return true;
}

bool WidgetManager::PointerReleased(int x, int y, int clickCode) {
    const int bit = ButtonBitOf(clickCode);
    mButtonsDown &= ~bit;
    // Only a release whose bit the press holds reaches the widget. Example: left and right held on
    // A. Releasing right sends A OnRelease(-1) and A stays pressed. Releasing left clears
    // mPressedWidget first and then sends OnRelease(1). Releasing a button that was not held only
    // clears its bits.
    if (mPressedWidget && (mHeldButtons & bit)) {
        Widget* widget = mPressedWidget;
        mHeldButtons &= ~bit;
        if (!mHeldButtons) mPressedWidget = nullptr;
        widget->mIsPressed = false;
        int lx = 0, ly = 0;
        widget->ScreenToLocal(x, y, lx, ly);
        widget->OnRelease(lx, ly, clickCode);
    } else {
        mHeldButtons &= ~bit;
    }
    // Hover is re-decided after the release, so the widget under the pointer can now be entered,
    // since the press no longer pins hovering to the pressed widget.
    TrackPointer(x, y);
    return true;
}

bool WidgetManager::PointerLeftWindow(int /*ignored1*/, int /*ignored2*/) {
    // The position is ignored, and held buttons and the pressed widget stay; only the hover is
    // dropped.
    mPointerInWindow = false;
    LeaveHovered();
    return true;
}

void WidgetManager::ReleaseButtonsOf(Widget* widget, int buttonMask) {
    if (!widget) return;
    // The two tables pair each bit with a click code that ButtonBitOf maps back to it. Example:
    // mask 5 gives OnRelease with code 1 and then code 3, both at the last pointer position in
    // local coordinates.
    static const int kBits[3] = {kLeftBit, kRightBit, kMiddleBit};
    static const int kCodes[3] = {1, -1, 3};
    for (int i = 0; i < 3; ++i) {
        if (!(buttonMask & kBits[i])) continue;
        widget->mIsPressed = false;
        int lx = 0, ly = 0;
        widget->ScreenToLocal(mLastPointerX, mLastPointerY, lx, ly);
        widget->OnRelease(lx, ly, kCodes[i]);
    }
}

void WidgetManager::ReleasePressedButtons() {
    Widget* widget = mPressedWidget;
    const int held = mHeldButtons;
    // Buttons held outside every widget are forgotten as well, so that the
    // next move is not taken for a drag.
    mPressedWidget = nullptr;
    // Press state is cleared before the release handlers run, so a handler sees no press in
    // progress.
    mHeldButtons = 0;
    if (widget && held) ReleaseButtonsOf(widget, held);
}

// ---------------------------------------------------------------------------
// Keyboard and focus

bool WidgetManager::CharTyped(char character) {
    // Character 9 while key 17 is down is consumed here, matching the checks in KeyReleased and
    // OnAppFocusLost; the key press itself still reaches the focus widget.
    if (character == 9 && IsKeyDown(17)) return true;
    if (mFocusWidget) mFocusWidget->OnChar(character);
    return true;
}

bool WidgetManager::KeyPressed(int keyCode) {
    // The table is updated before the focus widget hears of the key, so IsKeyDown inside its
    // handler already sees it down. Codes outside 0..254 reach the widget without being recorded.
    if (keyCode >= 0 && keyCode < kKeyTableSize) mKeyTable[size_t(keyCode)] = 1;
    if (mFocusWidget) mFocusWidget->OnKeyPressed(keyCode);
    return true;
}

bool WidgetManager::KeyReleased(int keyCode) {
    // Cleared before the handler runs, so the widget sees the key already up.
    if (keyCode >= 0 && keyCode < kKeyTableSize) mKeyTable[size_t(keyCode)] = 0;
    if (keyCode == 9 && IsKeyDown(17)) return true;
    if (mFocusWidget) mFocusWidget->OnKeyReleased(keyCode);
    return true;
}

void WidgetManager::PointerWheel(int delta) {
    if (mFocusWidget) mFocusWidget->OnWheel(delta);
}

void WidgetManager::OnAppFocusGained() {
    // The guards make a repeated gain or loss do nothing.
    if (mAppHasFocus) return;
    mAppHasFocus = true;
    if (mFocusWidget) mFocusWidget->OnFocusGained();
}

void WidgetManager::OnAppFocusLost() {
    if (!mAppHasFocus) return;
    // Only the record of physical buttons is cleared. A press in progress stays until
    // ReleasePressedButtons.
    mButtonsDown = 0;
    // Every key still down gets a synthesized release, in ascending code order, so the focus
    // widget does not keep a key stuck down after focus returns.
    for (int code = 0; code < kKeyTableSize; ++code) {
        if (!mKeyTable[size_t(code)]) continue;
        mKeyTable[size_t(code)] = 0;
        if (code == 9 && IsKeyDown(17)) continue;
        if (mFocusWidget) mFocusWidget->OnKeyReleased(code);
    }
    // The focus widget keeps its place after being told of the loss, and OnAppFocusGained later
    // sends it OnFocusGained.
    mAppHasFocus = false;
    if (mFocusWidget) mFocusWidget->OnFocusLost();
}

void WidgetManager::MoveFocus(Widget* widget) {
    // Moving to the current focus sends no lost and gained pair.
    if (widget == mFocusWidget) return;
    if (Widget* old = mFocusWidget) {
        // Focus is cleared before the old widget's handler runs, so a handler that calls MoveFocus
        // is detected below.
        mFocusWidget = nullptr;
        old->OnFocusLost();
        // A handler that moved the focus itself has the last word.
        if (mFocusWidget) return;
    }
    // A null widget, or one that belongs to another manager, leaves the focus empty.
    if (widget && widget->mManager == this) {
        mFocusWidget = widget;
        // While the application lacks focus, OnFocusGained is held back; OnAppFocusGained sends it
        // later.
        if (mAppHasFocus) widget->OnFocusGained();
    }
}

// ---------------------------------------------------------------------------
// Modal layers

bool WidgetManager::IsBehindModal(const Widget* widget) const {
    if (!widget || !mModalWidget) return false;
    bool done = false;
    return IsBehind(widget, mModalWidget, done);
}

void WidgetManager::PushModal(Widget* widget, const MaskModifier& modifier) {
    if (!widget) return;
    ModalEntry entry;
    entry.widget = widget;
    // The entry saves exactly the state that PopModal restores for this layer.
    entry.previousModal = mModalWidget;
    entry.previousFocus = mFocusWidget;
    entry.previousModifier = mBehindModifier;
    mModalStack.push_back(entry);
    SetModalWidget(widget, modifier);
}

void WidgetManager::PushModal(Widget* widget) { PushModal(widget, mDefaultModalModifier); }

void WidgetManager::SetModalWidget(Widget* widget, const MaskModifier& modifier) {
    mModalWidget = widget;
    mBehindModifier = modifier;
    // Only the default capability set passed through the modifier is tested. When it lacks the
    // pointer bit, a hovered or pressed widget behind the modal is dropped. When it lacks the
    // focus bit, a focus behind it is dropped. Widgets in front keep theirs.
    const int behind = modifier.Apply(CAPABILITY_DEFAULT);
    if (!(behind & CAPABILITY_POINTER)) {
        if (mHoveredWidget && IsBehindModal(mHoveredWidget)) LeaveHovered();
        if (mPressedWidget && IsBehindModal(mPressedWidget)) {
            Widget* pressed = mPressedWidget;
            const int held = mHeldButtons;
            // Press state is cleared before the release handlers run.
            mPressedWidget = nullptr;
            mHeldButtons = 0;
            ReleaseButtonsOf(pressed, held);
        }
    }
    if (!(behind & CAPABILITY_FOCUS) && mFocusWidget && IsBehindModal(mFocusWidget)) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->OnFocusLost();
    }
}

void WidgetManager::PopModal(Widget* widget) {
    // Only the top layer can be popped; naming a lower one does nothing.
    if (mModalStack.empty() || mModalStack.back().widget != widget) return;
    for (;;) {
        // The entry leaves the stack before any handler runs, so that a
        // handler pushing or popping layers finds a consistent stack.
        const ModalEntry entry = mModalStack.back();
        mModalStack.pop_back();
        // Restoring the earlier modal widget re-runs the pointer and focus checks for the layer
        // now in force.
        SetModalWidget(entry.previousModal, entry.previousModifier);
        // The saved focus returns only when nothing took focus meanwhile.
        if (!mFocusWidget && entry.previousFocus) {
            mFocusWidget = entry.previousFocus;
            mFocusWidget->OnFocusGained();
        }
        // Layers below whose modal widget was removed are unwound together.
        if (entry.previousModal || mModalStack.empty()) break;
    }
}

// ---------------------------------------------------------------------------
// Forgetting widgets

void WidgetManager::ForgetWidget(Widget* widget) {
    if (!widget) return;
    // The order is hover, then press, then focus, then modal, and each reference is dropped before
    // the handler for it runs.
    if (widget == mHoveredWidget) LeaveHovered();
    if (widget == mPressedWidget) {
        const int held = mHeldButtons;
        mPressedWidget = nullptr;
        mHeldButtons = 0;
        ReleaseButtonsOf(widget, held);
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->OnFocusLost();
    }
    // Only mModalWidget is cleared; mBehindModifier and the stack keep their values until a pop.
    if (widget == mModalWidget) mModalWidget = nullptr;
}

void WidgetManager::DropStackReferences(const Widget* root) {
    for (ModalEntry& entry : mModalStack) {
        // Entries keep their own widget pointer; only a saved modal or focus inside the removed
        // subtree is nulled.
        if (entry.previousModal && entry.previousModal->IsInSubtreeOf(root)) entry.previousModal = nullptr;
        if (entry.previousFocus && entry.previousFocus->IsInSubtreeOf(root)) entry.previousFocus = nullptr;
    }
}

void WidgetManager::ForgetSubtree(Widget* root) {
    // Each test reads the current pointers, so a change made by a handler in an earlier
    // ForgetWidget is seen by the later tests.
    if (mHoveredWidget && mHoveredWidget->IsInSubtreeOf(root)) ForgetWidget(mHoveredWidget);
    if (mPressedWidget && mPressedWidget->IsInSubtreeOf(root)) ForgetWidget(mPressedWidget);
    if (mFocusWidget && mFocusWidget->IsInSubtreeOf(root)) ForgetWidget(mFocusWidget);
    if (mModalWidget && mModalWidget->IsInSubtreeOf(root)) mModalWidget = nullptr;
    DropStackReferences(root);
}

}  // namespace Brisk
