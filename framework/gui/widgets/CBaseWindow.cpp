/*
 * Implements a window whose background image widget is resized to cover it after every resize. A
 * left press inside it starts a drag, and the drag is clamped to the host's screen. A modal wait
 * pumps the host's loop until a result is set. MouseDown sets the drag flag and anchor, MouseDrag
 * reads them, and MouseMove and MouseUp clear the flag. The host comes from SetHost when one is
 * set, and otherwise from the engine's global application.
 */
#include "framework/gui/widgets/CBaseWindow.h"

#include <cstdio>

#include "engine/app/BriskAppBase.h"
#include "framework/gui/widgets/CImageWidget.h"

namespace wv {
namespace gui {

const std::string CBaseWindow::kTypeId = "CBaseWindow";

namespace {

// The engine's application object, as the main loop and the screen size of windows.
class ApplicationHost : public CBaseWindow::CHost {
public:
    bool RunLoopPass() override {
        // A null application makes RunLoopPass return false, which ends any WaitForResult loop.
        Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
        if (!app) return false;
        bool updated = false;
        // The pass's updated flag is discarded; only the continue/leave answer matters.
        return app->RunLoopPass(updated);
    }
    bool HasWidgetManager() const override {
        Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
        return app && app->GetWidgetManager() != nullptr;
    }
    bool GetClientSize(int& w, int& h) const override {
        Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
        if (!app) return false;
        w = app->mWidth;
        h = app->mHeight;
        return true;
    }
};

// Not owned; while it is null, GetHost falls back to ApplicationHost.
CBaseWindow::CHost* g_host = nullptr;

}  // namespace

void CBaseWindow::SetHost(CHost* host) { g_host = host; }

CBaseWindow::CHost& CBaseWindow::GetHost() {
    static ApplicationHost application;
    return g_host ? *g_host : application;
}

CBaseWindow::CBaseWindow() = default;

CBaseWindow::CBaseWindow(const CLoader::CTemplate* t) { CBaseWindow::LoadFromTemplate(t); }

CBaseWindow::CBaseWindow(const CImage& image, const std::string& id_, unsigned int layer_)
    : CWidgetComposition(id_, layer_), moveable(true) {
    modal = true;
    // Resize below stretches the background to the window's new size, which is the image's own
    // size.
    backImage = std::make_shared<CImageWidget>(image, "", 0);
    backImage->GetImage().AddFlags(CImage::box_image);
    AddWidget(backImage);
    const Brisk::FRect r = backImage->GetRect();
    CBaseWindow::Resize(r.width, r.height);
}

CBaseWindow::~CBaseWindow() = default;

const std::string& CBaseWindow::GetTypeId() const { return kTypeId; }

void CBaseWindow::Resize(float newWidth, float newHeight) {
    CWidgetComposition::Resize(newWidth, newHeight);
    if (backImage) {
        backImage->Resize(newWidth, newHeight);
        // The background sits at the window's local origin, so it covers the window after any
        // resize.
        backImage->MoveTo(0, 0);
    }
}

void CBaseWindow::MouseMove(int px, int py) {
    CWidgetComposition::MouseMove(px, py);
    // A move with no button held always ends a drag.
    dragging = false;
}

void CBaseWindow::MouseUp(int px, int py, int button) {
    CWidgetComposition::MouseUp(px, py, button);
    dragging = false;
}

bool CBaseWindow::MouseDown(int px, int py, int button, int modifiers) {
    CWidgetComposition::MouseDown(px, py, button, modifiers);
    // Children see the press first whatever its kind. A press outside the window, or with a button
    // other than the left one, returns false.
    if (!Inside(float(px), float(py)) || button != 0) return false;
    dragging = false;
    // The press in window-local coordinates. With the window at x=100, a press at 130 gives lx=30,
    // the offset that the drag keeps.
    const int lx = px - TruncateToInt(x), ly = py - TruncateToInt(y);
    for (const WidgetPtr& child : children) {
        // A press on an enabled child of this window is taken but starts no drag.
        if (child->GetParent() != this || !child->IsEnabled()) continue;
        if (child->Inside(float(lx), float(ly))) return true;
    }
    if (moveable) {
        dragging = true;
        dragAnchorX = lx;
        dragAnchorY = ly;
    }
    return true;
}

void CBaseWindow::MouseDrag(int px, int py) {
    CWidgetComposition::MouseDrag(px, py);
    if (!dragging) return;
    if (!moveable) {
        dragging = false;
        return;
    }
    // Keeps the anchor offset: the cursor at 200 with anchor 30 puts the window at 170. The window
    // is moved first so that GetAbsPos reflects the new place. Then nx and ny are corrected by the
    // overshoot and the window is moved again. Example: screen width 800, margin 50, abs.x 780 is
    // past 750, so nx drops by 30.
    float nx = float(px - dragAnchorX), ny = float(py - dragAnchorY);
    MoveTo(nx, ny);
    int screenWidth = 0, screenHeight = 0;
    // Without a host size, the unclamped move stays.
    if (!GetHost().GetClientSize(screenWidth, screenHeight)) return;
    const Brisk::BriskVector2 abs = GetAbsPos();
    const float margin = float(kDragMargin);
    if (abs.x + width < margin) nx += margin - (abs.x + width);
    if (abs.x > float(screenWidth) - margin) nx -= abs.x - (float(screenWidth) - margin);
    if (abs.y + height < margin) ny += margin - (abs.y + height);
    if (abs.y > float(screenHeight) - margin) ny -= abs.y - (float(screenHeight) - margin);
    MoveTo(nx, ny);
}

void CBaseWindow::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    // Clearing first, including the old background, means a reload does not pile up children as a
    // bare composition does.
    ClearWidgets();
    std::string backId;
    t->FindAttribute("back", backId);
    backImage = std::make_shared<CImageWidget>(backId, "", 0);
    backImage->GetImage().AddFlags(CImage::box_image);
    AddWidget(backImage);
    const Brisk::FRect r = backImage->GetRect();
    Resize(r.width, r.height);
    t->GetBoolValue("moveable", moveable);
    // The composition's keys come last. If they resize the window, the virtual Resize keeps the
    // background covering it.
    CWidgetComposition::LoadFromTemplate(t);
}

void CBaseWindow::Close() {
    if (parent) parent->RemoveWidget(this);
}

int CBaseWindow::WaitForResult(bool remove) {
    // A handler that closes the window during the wait may drop the last
    // other owner: the window keeps itself until the wait is over.
    const std::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    if (!parent) std::fprintf(stderr, "Window \"%s\" waits for a result without a parent.\n", id.c_str());
    CHost& host = GetHost();
    // At least one pass runs even when a result already exists. The loop also stops when a pass
    // asks to leave or the widget manager is gone, and then kNoResult may be returned.
    do {
        if (!host.RunLoopPass() || !host.HasWidgetManager()) break;
    } while (result == kNoResult);
    if (remove && parent) parent->RemoveWidget(this);
    return result;
}

}  // namespace gui
}  // namespace wv
