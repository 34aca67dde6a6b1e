/*
 * Wraps a WidgetManager behind the application's WidgetManagerPort, forwarding calls, turning
 * dialogs into widgets by dynamic_cast, and answering the manager's host queries from the
 * application object.
 */
#include "engine/app/WidgetManagerAdapter.h"

#include "engine/app/BriskAppBase.h"
#include "engine/app/Widget.h"

namespace Brisk {

void AppWidgetManagerHost::SetCursorKind(int kind) {
    mApp.mCursorKind = kind;
    mApp.RefreshCursor();
}

bool AppWidgetManagerHost::Is3DMode() const { return mApp.Is3DAccelerated(); }

WidgetManagerAdapter::WidgetManagerAdapter(BriskAppBase& app) : mApp(app), mHost(app), mManager(&mHost) {}

WidgetManagerAdapter::~WidgetManagerAdapter() = default;

void WidgetManagerAdapter::AttachScreenImage(bool attached) {
    Image* image = nullptr;
    if (attached) {
        // A display that is not a ScreenImageSource leaves the manager with a null image, so
        // PaintScreen paints nothing.
        if (auto* source = dynamic_cast<ScreenImageSource*>(mApp.GetDisplay())) image = source->ScreenImage();
    }
    mManager.SetScreenImage(image);
}

Widget* WidgetManagerAdapter::AsWidget(DialogPort* dialog) { return dynamic_cast<Widget*>(dialog); }

void WidgetManagerAdapter::AppendChild(DialogPort* dialog) {
    if (Widget* widget = AsWidget(dialog)) mManager.AppendChild(widget);
}

void WidgetManagerAdapter::DetachChild(DialogPort* dialog) {
    Widget* widget = AsWidget(dialog);
    if (!widget) return;
    mManager.DetachChild(widget);
    // Recorded for PopModal, which pops this widget's layer.
    mLastDetached = widget;
}

void WidgetManagerAdapter::PushModal(DialogPort* dialog) {
    if (Widget* widget = AsWidget(dialog)) mManager.PushModal(widget);
}

void WidgetManagerAdapter::PopModal() {
    Widget* widget = mLastDetached;
    // Cleared before popping, so a second PopModal without a new detach does nothing.
    mLastDetached = nullptr;
    if (widget) mManager.PopModal(widget);
}

WidgetManager* AppWidgetManager(BriskAppBase& app) {
    auto* adapter = dynamic_cast<WidgetManagerAdapter*>(app.GetWidgetManager());
    return adapter ? &adapter->Manager() : nullptr;
}

}  // namespace Brisk
