#pragma once
// A widget that holds child widgets. The children are kept in dispatch order:
// layers descending as unsigned values (so the always-on-top layer comes
// first), the most recently added first among equal layers. Input walks the
// children from first to last, drawing from last to first, so the child that
// gets input first is drawn on top.
//
// Changes made while the children are being walked never break the walk:
// additions take effect at once (a child added behind the walk's position is
// visited by it), while removal, clearing and re-sorting only mark the list
// and are carried out at the start of the next Update or UpdateF that runs
// while no walk of this composition is under way. A removed child therefore
// stays in the list and is drawn until then, but gets no more input. Hidden
// children get no input either, like disabled ones: a hidden modal window
// would otherwise take every key and press from the widgets below it.
#include <list>
#include <memory>
#include <set>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/BriskVector2.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CIntVector.h"

namespace wv {
namespace gui {

class CWidgetComposition : public CBaseWidget {
public:
    using WidgetPtr = std::shared_ptr<CBaseWidget>;
    using ChildList = std::list<WidgetPtr>;

    CWidgetComposition();
    CWidgetComposition(const std::string& id, unsigned int layer);
    // Releases the children without notifying them; those that live on
    // elsewhere are left without a parent.
    ~CWidgetComposition() override;

    // ---- Overrides
    void Draw(Brisk::Graphics* g) override;
    void Update(float elapsed) override;
    void UpdateF(float elapsed) override;
    const std::string& GetTypeId() const override;
    void OnAddedTo(CWidgetComposition* composition) override;
    void OnRemovedFrom(CWidgetComposition* composition) override;
    void OnHide(bool hidden) override;
    void OnDisable(bool isDisabled) override;
    void KeyChar(char character, int modifiers) override;
    void KeyDown(int keyCode, int modifiers) override;
    void KeyUp(int keyCode, int modifiers) override;
    void MouseMove(int px, int py) override;
    void MouseDrag(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    bool MouseDoubleClick(int px, int py) override;
    void MouseWheel(int delta) override;
    // Creates a child through the widget factory for every child element of
    // the template (elements without a creator are skipped), then reads the
    // composition's own keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // ---- New virtual operations
    // What children report (sender may be null). Does nothing here.
    virtual void OnAction(const std::string& action, CBaseWidget* sender);
    // Marks the children for re-sorting before the next update.
    virtual void ChildLayerChanged(CBaseWidget* child);

    // ---- Children
    // Places the child by its layer (layer 0 joins the current top ordinary
    // layer) and attaches it. When attaching throws (the child is held by
    // another composition, is this composition or one of its ancestors, or is
    // a null pointer), the list is left as it was. A child removed from this
    // composition and added again before the next update keeps its place.
    void AddWidget(const WidgetPtr& child);
    // Marks the child for removal at the next update and detaches it at once.
    // False when no child holds that widget.
    bool RemoveWidget(CBaseWidget* widget);
    bool RemoveWidget(const std::string& childId);
    bool RemoveWidget(const WidgetPtr& widget) { return RemoveWidget(widget.get()); }
    // The first direct child with exactly this id; empty when none.
    WidgetPtr FindWidget(const std::string& childId) const;
    WidgetPtr GetWidget(const std::string& childId) const { return FindWidget(childId); }
    // Drops every child without notifying it (no OnRemovedFrom, no
    // "on_remove"); their parent links are cleared. While the children are
    // being walked they are only marked: the rest of the walk, later walks
    // and look-ups pass them over, and the list lets them go at the next update.
    void ClearWidgets();
    // A point in the parent's coordinates in this composition's coordinates.
    CIntVector ToLocalCoords(int px, int py) const;
    Brisk::BriskVector2 ToLocalCoords(float px, float py) const;

    const ChildList& GetChildren() const { return children; }
    const std::set<WidgetPtr>& GetPendingRemovals() const { return pendingRemoval; }
    bool IsResortPending() const { return resortNeeded; }
    // Whether a walk over the children is under way.
    bool IsWalking() const { return walkDepth > 0; }
    // Unlinks the removed children and re-sorts the list when that is due and
    // no walk is under way (the first step of every update).
    void Tidy();

    static const std::string kTypeId;

protected:
    // Counts a walk over the children for as long as it lives.
    class WalkGuard {
    public:
        explicit WalkGuard(CWidgetComposition* c) : composition(c) { ++composition->walkDepth; }
        ~WalkGuard() { --composition->walkDepth; }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        CWidgetComposition* composition;
    };

    // Calls `fn` on every enabled, visible, attached child from first to last
    // until it returns true or the child is modal.
    template <typename Fn>
    void WalkInput(Fn fn);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    ChildList children;
    // Removed children, kept alive until they are unlinked.
    std::set<WidgetPtr> pendingRemoval;
    bool resortNeeded = false;

    // Whether ClearWidgets dropped the child during a walk: such children are
    // already gone for every purpose but the list's memory.
    bool IsCleared(const CBaseWidget* child) const { return !cleared.empty() && cleared.count(child) != 0; }

private:
    int walkDepth = 0;
    std::set<const CBaseWidget*> cleared;
};

}  // namespace gui
}  // namespace wv
