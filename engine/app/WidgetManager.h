#pragma once
// The root of the engine widget tree. It takes every input event from the
// deferred message queue, tracks the hovered, pressed, focused and modal
// widgets and a stack of modal layers, ticks the tree and paints the
// invalidated top-level widgets into the screen image. Only its direct
// children receive input in this program, but the routing works for nested
// widgets too.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/app/Widget.h"
#include "engine/app/WidgetContainer.h"

namespace Brisk {

class Image;

// What the widget manager asks of the application object.
class WidgetManagerHost {
public:
    virtual ~WidgetManagerHost() = default;
    // Cursor kinds of the window layer: 0 arrow, 1 hand, 2 drag, ...
    virtual void SetCursorKind(int kind) = 0;
    // Whether the display draws through the 3D device.
    virtual bool Is3DMode() const = 0;
    // Locks a screen image that lives on the display before painting into it;
    // returns whether it was locked (memory images need no lock).
    virtual bool LockScreenImage(Image* /*image*/) { return false; }
    virtual void UnlockScreenImage(Image* /*image*/) {}
};

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kKeyTableSize = 255;  // virtual-key codes 0..254
    // Held-button bits.
    static constexpr int kLeftBit = 1;
    static constexpr int kRightBit = 2;
    static constexpr int kMiddleBit = 4;

    // One modal layer: its widget and what was in force before it.
    struct ModalEntry {
        Widget* widget = nullptr;
        Widget* previousModal = nullptr;
        Widget* previousFocus = nullptr;
        MaskModifier previousModifier;
    };

    // Used by the one-argument PushModal: widgets behind a modal widget lose
    // the pointer and the focus.
    MaskModifier mDefaultModalModifier{0, CAPABILITY_POINTER | CAPABILITY_FOCUS};

    // `host` (may be null: no cursor changes, never 3D) is not owned.
    explicit WidgetManager(WidgetManagerHost* host);
    ~WidgetManager() override;

    // ---- Input, from the deferred message queue
    bool PointerMoved(int x, int y);
    bool PointerPressed(int x, int y, int clickCode);
    bool PointerReleased(int x, int y, int clickCode);
    bool PointerLeftWindow(int ignored1, int ignored2);
    void PointerWheel(int delta);
    bool CharTyped(char character);
    bool KeyPressed(int keyCode);
    bool KeyReleased(int keyCode);
    void OnAppFocusGained();
    void OnAppFocusLost();
    void ReleasePressedButtons();

    // ---- Driven by the application
    // Ticks the tree once; returns the manager's own invalidated flag.
    bool TickAll();
    void TickAllFraction(float ticks);
    // Paints the invalidated, shown top-level widgets into the screen image;
    // returns whether any was painted.
    bool PaintScreen();
    void SetScreenSize(int width, int height);
    int GetScreenWidth() const { return mScreenWidth; }
    int GetScreenHeight() const { return mScreenHeight; }
    void SetScreenImage(Image* image) { mScreenImage = image; }
    Image* GetScreenImage() const { return mScreenImage; }

    // ---- Focus and modal layers
    void MoveFocus(Widget* widget);
    void PushModal(Widget* widget, const MaskModifier& modifier);
    void PushModal(Widget* widget);
    void PopModal(Widget* widget);
    void SetModalWidget(Widget* widget, const MaskModifier& modifier);
    // Drops every reference the manager holds to a widget that is being
    // removed or made inactive.
    void ForgetWidget(Widget* widget);
    void TrackPointer(int x, int y);
    // Re-decides hovering at the last pointer position after a widget was
    // shown, hidden, moved, resized or added.
    void RecheckHover();
    void PointerDragged(int x, int y);
    // Releases the buttons of the mask on the widget (left, right, middle).
    void ReleaseButtonsOf(Widget* widget, int buttonMask);

    // ---- State
    WidgetManagerHost* GetHost() const { return mHost; }
    bool AppHasFocus() const { return mAppHasFocus; }
    Widget* GetFocusWidget() const { return mFocusWidget; }
    Widget* GetPressedWidget() const { return mPressedWidget; }
    Widget* GetHoveredWidget() const { return mHoveredWidget; }
    Widget* GetModalWidget() const { return mModalWidget; }
    const MaskModifier& GetBehindModalModifier() const { return mBehindModifier; }
    const std::vector<ModalEntry>& GetModalStack() const { return mModalStack; }
    bool IsPointerInWindow() const { return mPointerInWindow; }
    int GetLastPointerX() const { return mLastPointerX; }
    int GetLastPointerY() const { return mLastPointerY; }
    int GetHeldButtons() const { return mHeldButtons; }
    int GetButtonsDown() const { return mButtonsDown; }
    // Whether the key is down (false for codes outside 0..254).
    bool IsKeyDown(int keyCode) const;
    void ClearKeyTable() { mKeyTable.fill(0); }
    const std::array<uint8_t, kKeyTableSize>& GetKeyTable() const { return mKeyTable; }

    // Button bit of a click code: 4 for 3, 2 for negative codes, else 1.
    static int ButtonBitOf(int clickCode);

private:
    friend class WidgetContainer;

    WalkFlags MakeWalkFlags() const;
    bool IsBehindModal(const Widget* widget) const;
    // The hovered widget leaves; the one given enters.
    void LeaveHovered();
    void EnterHovered(Widget* widget);
    // Drops the manager's references to `root` and to everything below it,
    // including modal-stack entries (used when a subtree leaves the tree).
    void ForgetSubtree(Widget* root);
    void DropStackReferences(const Widget* root);

    WidgetManagerHost* mHost;
    Image* mScreenImage = nullptr;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
    bool mAppHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mPressedWidget = nullptr;
    Widget* mHoveredWidget = nullptr;
    Widget* mModalWidget = nullptr;
    MaskModifier mBehindModifier;
    std::vector<ModalEntry> mModalStack;
    bool mPointerInWindow = false;
    int mLastPointerX = 0;
    int mLastPointerY = 0;
    int mHeldButtons = 0;
    int mButtonsDown = 0;
    std::array<uint8_t, kKeyTableSize> mKeyTable{};
};

}  // namespace Brisk
