#pragma once
// The engine widget manager as the application object drives it, and the
// application object as the widget manager asks for it. A real application
// makes its widget manager through WidgetManagerAdapter; the window layer,
// the bridge widget and the game reach the manager itself through
// AppWidgetManager.
#include "engine/app/AppPorts.h"
#include "engine/app/WidgetManager.h"

namespace Brisk {

class BriskAppBase;
class Image;

// A display that can hand the widget manager the image it paints into. The
// application's display port implements it when it has a screen image; the
// manager paints nothing until one is attached.
class ScreenImageSource {
public:
    virtual ~ScreenImageSource() = default;
    // The current screen image; null while there is none.
    virtual Image* ScreenImage() = 0;
};

// What the widget manager asks of the application: cursor changes and the 3D
// mode. The application must outlive it.
class AppWidgetManagerHost : public WidgetManagerHost {
public:
    explicit AppWidgetManagerHost(BriskAppBase& app) : mApp(app) {}
    // Stores the kind and lets the application pick the cursor.
    void SetCursorKind(int kind) override;
    bool Is3DMode() const override;
    // Screen images are not locked around the whole paint: a memory screen
    // needs no lock, and a screen on a display surface locks itself for each
    // drawing operation.

private:
    BriskAppBase& mApp;
};

// The application's widget manager port over the real widget manager.
class WidgetManagerAdapter : public WidgetManagerPort {
public:
    explicit WidgetManagerAdapter(BriskAppBase& app);
    ~WidgetManagerAdapter() override;

    WidgetManager& Manager() { return mManager; }

    void SetScreenSize(int width, int height) override { mManager.SetScreenSize(width, height); }
    bool TickAll() override { return mManager.TickAll(); }
    void TickAllFraction(float ticks) override { mManager.TickAllFraction(ticks); }
    bool PaintScreen() override { return mManager.PaintScreen(); }
    // Attaching takes the display's screen image (when the display offers
    // one); detaching leaves the manager without an image to paint into.
    void AttachScreenImage(bool attached) override;
    void InvalidateAll() override { mManager.InvalidateAll(); }
    void OnAppFocusGained() override { mManager.OnAppFocusGained(); }
    void OnAppFocusLost() override { mManager.OnAppFocusLost(); }
    void ReleasePressedButtons() override { mManager.ReleasePressedButtons(); }
    void ClearKeyTable() override { mManager.ClearKeyTable(); }

    // Dialogs join the tree when they are engine widgets. The engine's own
    // dialog class is still to come; until then a dialog that is not a widget
    // is only kept by the application, and these calls leave the tree alone.
    void AppendChild(DialogPort* dialog) override;
    void DetachChild(DialogPort* dialog) override;
    void PushModal(DialogPort* dialog) override;
    // Pops the modal layer of the dialog detached last: the application
    // removes a dialog from the tree first and then pops its layer. A layer
    // that is not the top one stays (the manager's rule).
    void PopModal() override;

private:
    static Widget* AsWidget(DialogPort* dialog);

    BriskAppBase& mApp;
    AppWidgetManagerHost mHost;
    WidgetManager mManager;
    Widget* mLastDetached = nullptr;
};

// The application's real widget manager; null when it runs with a stand-in.
WidgetManager* AppWidgetManager(BriskAppBase& app);

}  // namespace Brisk
