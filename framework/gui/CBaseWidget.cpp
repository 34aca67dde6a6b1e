/*
 * Provides the base widget's default behaviour: setters for geometry and layer, a position summed
 * up the parent chain, a half-open hit test, guarded attach and detach that keep the single parent
 * link consistent, template loading and the graphics setup done before drawing. The input and
 * lifecycle hooks do nothing or return false. LoadFromTemplate routes its values through the
 * virtual Resize, MoveTo and the OnHide and OnDisable hooks, so overrides react to template values
 * as they do to run-time changes. SetLayer reports to the parent so that the parent's child order
 * follows layer changes.
 */
#include "framework/gui/CBaseWidget.h"
#include "engine/base/TruncToInt.h"

#include <boost/format.hpp>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/graphics/Graphics.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/ValueReaders.h"

namespace wv {
namespace gui {

// Every float-to-pixel conversion in this file goes through this one engine truncation.
int TruncateToInt(float value) { return Brisk::TruncToInt(value); }

const std::string CBaseWidget::kTypeId = "CBaseWidget";

CBaseWidget::CBaseWidget() = default;

CBaseWidget::CBaseWidget(const std::string& id_, unsigned int layer_) : id(id_), layer(layer_) {}

CBaseWidget::~CBaseWidget() = default;

void CBaseWidget::Draw(Brisk::Graphics*) {}
void CBaseWidget::Update(float) {}
void CBaseWidget::UpdateF(float) {}

const std::string& CBaseWidget::GetTypeId() const { return kTypeId; }

void CBaseWidget::MoveTo(float newX, float newY) {
    x = newX;
    y = newY;
}

void CBaseWidget::Resize(float newWidth, float newHeight) {
    width = newWidth;
    height = newHeight;
}

Brisk::BriskVector2 CBaseWidget::GetAbsPos() const {
    Brisk::BriskVector2 pos(x, y);
    // Each ancestor's offset is added, the root's included. For example, a widget at (5, 5) in a
    // composition at (100, 20) under a root at (0, 0) gives (105, 25).
    for (const CBaseWidget* p = parent; p; p = p->parent) {
        pos.x += p->x;
        pos.y += p->y;
    }
    return pos;
}

bool CBaseWidget::Inside(float px, float py) const {
    // For example, a widget at x 10 and width 20 contains 10 up to 29.99 but not 30, so two
    // adjacent widgets never both claim their shared edge. A zero width or height contains
    // nothing.
    return px >= x && px < x + width && py >= y && py < y + height;
}

void CBaseWidget::OnAddedTo(CWidgetComposition* composition) {
    if (!composition) {
        throw std::logic_error(
            (boost::format("Trying to add widget \"%1%\" to NULL composition.") % id).str());
    }
    // A widget has one parent: adding it elsewhere before it is removed throws and leaves the
    // parent link as it was.
    if (parent) {
        throw std::runtime_error((boost::format("When trying to add widget \"%1%\" to composition \"%2%\".\n"
                                                "Widget already added to composition \"%3%\".") %
                                  id % composition->GetId() % parent->GetId())
                                     .str());
    }
    parent = composition;
}

void CBaseWidget::OnRemovedFrom(CWidgetComposition* composition) {
    if (!composition) {
        throw std::logic_error(
            (boost::format("Trying to remove widget \"%1%\" from NULL composition.") % id).str());
    }
    // Removal from any composition other than the current parent throws, and so does removal of a
    // widget that has no parent.
    if (parent != composition) {
        throw std::runtime_error((boost::format("When trying to remove widget \"%1%\" from composition \"%2%\".\n"
                                                "Element was not added to that composition.") %
                                  id % composition->GetId())
                                     .str());
    }
    parent = nullptr;
}

void CBaseWidget::OnHide(bool) {}
void CBaseWidget::OnDisable(bool) {}
void CBaseWidget::KeyChar(char, int) {}
void CBaseWidget::KeyDown(int, int) {}
void CBaseWidget::KeyUp(int, int) {}
void CBaseWidget::MouseMove(int, int) {}
// By default a drag is handled as a plain move, so a widget that only tracks the pointer needs no
// drag override.
void CBaseWidget::MouseDrag(int px, int py) { MouseMove(px, py); }
bool CBaseWidget::MouseDown(int, int, int, int) { return false; }
void CBaseWidget::MouseUp(int, int, int) {}
bool CBaseWidget::MouseDoubleClick(int, int) { return false; }
void CBaseWidget::MouseWheel(int) {}

void CBaseWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    std::string text;
    if (t->FindAttribute("id", text)) id = text;
    if (t->FindAttribute("layer", text)) {
        // Any text other than "always_on_top" is parsed as an integer and cast to unsigned, so a
        // parsed -1 wraps to kLayerAlwaysOnTop as well.
        SetLayer(text == "always_on_top" ? kLayerAlwaysOnTop : static_cast<unsigned int>(StringToInt(text)));
    }
    // Starting from the current size lets a template give only one side. With only "width" 50,
    // height keeps its old value and Resize is called once.
    float w = width, h = height;
    const bool hasWidth = t->GetFloatValue("width", w);
    const bool hasHeight = t->GetFloatValue("height", h);
    if (hasWidth || hasHeight) Resize(w, h);
    // Same rule for position: a missing coordinate keeps its current value.
    float px = x, py = y;
    const bool hasX = t->GetFloatValue("x", px);
    const bool hasY = t->GetFloatValue("y", py);
    if (hasX || hasY) MoveTo(px, py);
    bool flag = false;
    // Each hook runs only when its attribute is present, and only after the flag is stored, in the
    // same order as Disable and Hide.
    if (t->GetBoolValue("disabled", flag)) {
        disabled = flag;
        OnDisable(flag);
    }
    if (t->GetBoolValue("modal", flag)) modal = flag;
    if (t->GetBoolValue("visible", flag)) {
        visible = flag;
        // OnHide takes the hidden sense, which is the inverse of the "visible" attribute.
        OnHide(!flag);
    }
}

void CBaseWidget::PrepareGraphics(Brisk::Graphics* g) {
    // The clip rectangle is given in the parent's coordinates, so it must be narrowed before the
    // translation to the widget's origin. In the other order the clip would be shifted by the
    // widget's own position.
    if (clip) g->NarrowClip(TruncateToInt(x), TruncateToInt(y), TruncateToInt(width), TruncateToInt(height));
    g->TranslateF(x, y);
}

void CBaseWidget::SetLayer(unsigned int newLayer) {
    layer = newLayer;
    // The parent re-sorts its children. An unparented widget only stores the value.
    if (parent) parent->ChildLayerChanged(this);
}

void CBaseWidget::Hide(bool hidden) {
    visible = !hidden;
    OnHide(hidden);
}

void CBaseWidget::Disable(bool isDisabled) {
    disabled = isDisabled;
    OnDisable(isDisabled);
}

}  // namespace gui
}  // namespace wv
