#pragma once
// A window: a composition with a background picture that always covers it,
// optional dragging with the left button ("moveable"), presses inside it
// that never fall through to the widgets behind it, and a result with a
// nested wait for dialogs.
#include <climits>
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace gui {

class CImageWidget;

class CBaseWindow : public CWidgetComposition {
public:
    // The result of a window that has none yet.
    static constexpr int kNoResult = INT_MAX;
    // Pixels of a dragged window that always stay on the screen.
    static constexpr int kDragMargin = 50;

    // What a window needs of the application: one pass of its main loop, and
    // the size of its drawing area.
    class CHost {
    public:
        virtual ~CHost() = default;
        // False when the loop is to be left.
        virtual bool RunLoopPass() = 0;
        // Whether the application still has its engine widget manager.
        virtual bool HasWidgetManager() const = 0;
        // False when there is no application to ask.
        virtual bool GetClientSize(int& w, int& h) const = 0;
    };
    // Not owned; null (the default) uses the engine's application object.
    static void SetHost(CHost* host);
    static CHost& GetHost();

    // No background, not moveable; then the template.
    // Empty, without children (for archives).
    CBaseWindow();
    explicit CBaseWindow(const CLoader::CTemplate* t);
    // The image as background (with the box flag); moveable and modal; the
    // window takes the image's size.
    CBaseWindow(const CImage& image, const std::string& id, unsigned int layer);
    ~CBaseWindow() override;

    const std::string& GetTypeId() const override;
    // The background follows.
    void Resize(float newWidth, float newHeight) override;
    void MouseMove(int px, int py) override;
    void MouseDrag(int px, int py) override;
    // Children first; a left press inside the window outside every enabled
    // child starts a drag when moveable. Presses inside are taken.
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    // Drops every child, makes the background from "back", reads
    // "moveable", then the composition's keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Leaves the parent (at its next update).
    void Close();
    void ReturnResult(int value) { result = value; }
    int GetResult() const { return result; }
    // Runs the application's main loop until the window has a result (at
    // least one pass); with `remove`, the window then leaves its parent.
    // The window stays alive until the wait is over, even when a handler
    // closes it and nothing else holds it.
    int WaitForResult(bool remove);

    void SetMoveable(bool on) { moveable = on; }
    bool IsMoveable() const { return moveable; }
    bool IsDragging() const { return dragging; }
    const std::shared_ptr<CImageWidget>& GetBackImage() const { return backImage; }

    static const std::string kTypeId;

protected:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::shared_ptr<CImageWidget> backImage;
    bool dragging = false;
    int dragAnchorX = 0;
    int dragAnchorY = 0;
    bool moveable = false;
    int result = kNoResult;
};

}  // namespace gui
}  // namespace wv
