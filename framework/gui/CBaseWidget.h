#pragma once
// The root class of the framework's widget tree. A widget has an id, a layer
// that orders it among its siblings, a link to the composition that holds it,
// a float rectangle in that composition's coordinates and four flags. Its
// virtual operations are the interface through which compositions draw it,
// advance it in time, feed it input and configure it from a template; the
// base draws nothing, ignores input and has no children.
//
// Widgets are held by shared pointers; the parent link never owns. Code that
// only has a widget's address (a script handing one back) recovers its owner
// through weak_from_this().lock() instead of making a second one.
//
// Input conventions: mouse points are integer pixels in the parent's
// coordinates; buttons are 0 left, 1 right, 2 middle; the modifier mask has
// bit 0 Ctrl, bit 1 Alt, bit 2 Shift; key codes are virtual-key codes.
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/BriskVector2.h"
#include "engine/base/TRect.h"
#include "framework/gui/CLiveRef.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CTemplateTarget.h"

namespace Brisk {
class Graphics;
}

namespace wv {
namespace gui {

class CWidgetComposition;

// The layer that is always on top of its siblings (written -1 in templates and scripts).
constexpr unsigned int kLayerAlwaysOnTop = 0xFFFFFFFFu;

// Float to int toward zero; NaN gives 0 and values beyond the int range are clamped.
int TruncateToInt(float value);

class CBaseWidget : public CTemplateTarget, public std::enable_shared_from_this<CBaseWidget> {
public:
    // A widget to be read back from an archive: empty id, layer 0.
    CBaseWidget();
    CBaseWidget(const std::string& id, unsigned int layer);
    ~CBaseWidget() override;

    // ---- Virtual operations
    virtual void Draw(Brisk::Graphics* g);
    // One fixed update tick of `elapsed` milliseconds.
    virtual void Update(float elapsed);
    // Once per drawn frame.
    virtual void UpdateF(float elapsed);
    virtual const std::string& GetTypeId() const;
    virtual void MoveTo(float newX, float newY);
    virtual void Resize(float newWidth, float newHeight);
    // The top-left corner in the coordinates of the root composition.
    virtual Brisk::BriskVector2 GetAbsPos() const;
    // Whether a point in the parent's coordinates lies inside (half-open).
    virtual bool Inside(float px, float py) const;
    // Attach and detach notifications; they set and clear the parent link and
    // throw when the link does not allow the change (the link then stays).
    virtual void OnAddedTo(CWidgetComposition* composition);
    virtual void OnRemovedFrom(CWidgetComposition* composition);
    // Called after `visible` or `disabled` changed.
    virtual void OnHide(bool hidden);
    virtual void OnDisable(bool isDisabled);
    virtual void KeyChar(char character, int modifiers);
    virtual void KeyDown(int keyCode, int modifiers);
    virtual void KeyUp(int keyCode, int modifiers);
    virtual void MouseMove(int px, int py);
    // Calls MouseMove with the same point.
    virtual void MouseDrag(int px, int py);
    // Returns whether the press was taken (no further sibling is offered it).
    virtual bool MouseDown(int px, int py, int button, int modifiers);
    virtual void MouseUp(int px, int py, int button);
    virtual bool MouseDoubleClick(int px, int py);
    virtual void MouseWheel(int delta);
    // Reads "id", "layer", "width", "height", "x", "y", "disabled", "modal"
    // and "visible"; a null template changes nothing.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;
    // Clips to the own rectangle when `clip` is set, then translates by the
    // own position. The caller saves and restores the state.
    virtual void PrepareGraphics(Brisk::Graphics* g);

    // ---- Non-virtual operations
    void SetId(const std::string& newId) { id = newId; }
    const std::string& GetId() const { return id; }
    CWidgetComposition* GetParent() const { return parent; }
    Brisk::FRect GetRect() const { return Brisk::FRect(x, y, width, height); }
    // Stores the layer and asks the parent to re-sort its children.
    void SetLayer(unsigned int newLayer);
    unsigned int GetLayer() const { return layer; }
    void Hide(bool hidden);
    bool IsVisible() const { return visible; }
    void Disable(bool isDisabled);
    bool IsEnabled() const { return !disabled; }
    void SetModal(bool isModal) { modal = isModal; }
    bool IsModal() const { return modal; }
    bool IsClipped() const { return clip; }
    // Expires when this widget is destroyed (see CLiveRef), or once
    // EndLifetime was called: scripts can then no longer use the widget,
    // while the program's own owners keep it as long as they need it.
    std::weak_ptr<const void> GetLifetime() const { return lifetime.Token(); }
    void EndLifetime() { lifetime.End(); }
    bool LifetimeEnded() const { return lifetime.Ended(); }

    static const std::string kTypeId;

protected:
    friend class CWidgetComposition;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::string id;
    // Larger is higher; kLayerAlwaysOnTop always on top; 0 not yet placed.
    unsigned int layer = 0;
    CWidgetComposition* parent = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool disabled = false;
    bool visible = true;
    bool modal = false;
    // Drawing of the widget and its children is clipped to its rectangle.
    bool clip = false;

private:
    CLifetime lifetime;
};

}  // namespace gui
}  // namespace wv
