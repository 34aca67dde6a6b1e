/*
 * Keeps an ordered list of shared child widgets and passes time, drawing, input and hide or
 * disable changes through it. Each pass holds a WalkGuard. While walkDepth is above zero, removing
 * and clearing only record children in pendingRemoval and cleared. Tidy, which runs first in
 * Update and UpdateF, unlinks those children and re-sorts the list once no walk is under way.
 * Additions are inserted at once, because inserting into a std::list leaves the walking iterators
 * valid. Every walk copies the current child's pointer, so a callback that drops that child cannot
 * free it mid-call.
 */
#include "framework/gui/CWidgetComposition.h"

#include <boost/format.hpp>
#include <stdexcept>

#include "engine/graphics/Graphics.h"
#include "framework/gui/CWidgetFactory.h"

namespace wv {
namespace gui {

const std::string CWidgetComposition::kTypeId = "CWidgetComposition";

CWidgetComposition::CWidgetComposition() = default;

CWidgetComposition::CWidgetComposition(const std::string& id_, unsigned int layer_) : CBaseWidget(id_, layer_) {}

// Only links that still point here are reset, so a child that has since joined another composition
// keeps its new parent.
CWidgetComposition::~CWidgetComposition() {
    // Children that outlive the composition must not point back at it.
    for (const WidgetPtr& child : children) {
        if (child && child->parent == this) child->parent = nullptr;
    }
}

const std::string& CWidgetComposition::GetTypeId() const { return kTypeId; }

// ---- Children

void CWidgetComposition::AddWidget(const WidgetPtr& child) {
    if (!child) {
        throw std::logic_error(
            (boost::format("Trying to add NULL widget to composition \"%1%\".") % id).str());
    }
    // Walks up from this composition through its parents; meeting the child on the way means
    // adding it would make a cycle.
    for (const CBaseWidget* c = this; c; c = c->parent) {
        if (c == child.get()) {
            throw std::logic_error((boost::format("Trying to add widget \"%1%\" to composition \"%2%\", "
                                                  "which is the widget itself or lies inside it.") %
                                    child->GetId() % id)
                                       .str());
        }
    }

    // Layer 0 takes the layer of the first ordinary child that is not cleared: with children at
    // always-on-top, 5 and 3 it becomes 5, and with none it becomes 1.
    if (child->layer == 0) {
        unsigned int top = 1;
        for (const WidgetPtr& c : children) {
            if (c->layer != kLayerAlwaysOnTop && !IsCleared(c.get())) {
                top = c->layer;
                break;
            }
        }
        child->layer = top;  // no parent yet: nobody to tell
    }

    // Removed from here and added again before the purge: the removal is
    // cancelled and the child keeps its entry.
    auto pending = pendingRemoval.find(child);
    if (pending != pendingRemoval.end()) {
        child->OnAddedTo(this);
        pendingRemoval.erase(pending);
        cleared.erase(child.get());
        // The child stays at its old place, which may no longer match its layer, so a sort is
        // requested.
        resortNeeded = true;
        return;
    }

    // Insert before the first child whose layer is not above the new one.
    auto pos = children.begin();
    while (pos != children.end() && (*pos)->layer > child->layer) ++pos;
    // The loop above stops at the first child whose layer is not higher, so among equal layers the
    // newest child comes first: adding a layer-5 child to [top, 5, 3] puts it before the old 5.
    // The prior parent shows, on failure, whether this call made the link.
    CWidgetComposition* const before = child->parent;
    auto inserted = children.insert(pos, child);
    try {
        child->OnAddedTo(this);
    } catch (...) {
        // A child that this call did attach (a derived notification failed
        // after the link was set) stays; otherwise the new entry goes again.
        if (before != nullptr || child->parent != this) children.erase(inserted);
        throw;
    }
}

bool CWidgetComposition::RemoveWidget(CBaseWidget* widget) {
    if (!widget) return false;
    for (const WidgetPtr& c : children) {
        if (c.get() == widget && !IsCleared(widget)) {
            // A separate owner keeps the widget alive through OnRemovedFrom, even if that call
            // empties the list that c points into. The widget is marked before it is notified, so
            // a throwing notification still leaves it marked.
            WidgetPtr keep = c;
            pendingRemoval.insert(keep);
            keep->OnRemovedFrom(this);
            return true;
        }
    }
    return false;
}

bool CWidgetComposition::RemoveWidget(const std::string& childId) {
    WidgetPtr found = FindWidget(childId);
    return found ? RemoveWidget(found.get()) : false;
}

CWidgetComposition::WidgetPtr CWidgetComposition::FindWidget(const std::string& childId) const {
    for (const WidgetPtr& c : children) {
        if (c->id == childId && !IsCleared(c.get())) return c;
    }
    return WidgetPtr();
}

void CWidgetComposition::ClearWidgets() {
    for (const WidgetPtr& c : children) {
        if (c->parent == this) c->parent = nullptr;
    }
    // The parent links were cut above in both cases, so WalkInput passes these children over at
    // once.
    if (walkDepth > 0) {
        // A walk stands on the list: empty it at the next purge.
        for (const WidgetPtr& c : children) {
            pendingRemoval.insert(c);
            cleared.insert(c.get());
        }
        return;
    }
    // No walk is under way, so marks left by an earlier walk are dropped together with the
    // children.
    cleared.clear();
    ChildList dropped;
    dropped.swap(children);
    std::set<WidgetPtr> droppedPending;
    droppedPending.swap(pendingRemoval);
    // The children are released here, after the composition's own lists are
    // consistent, so destructors that look at the composition see it empty.
}

CIntVector CWidgetComposition::ToLocalCoords(int px, int py) const {
    // The offsets are truncated first: with x at 10.7, a point at 20 becomes 10.
    return CIntVector(px - TruncateToInt(x), py - TruncateToInt(y));
}

Brisk::BriskVector2 CWidgetComposition::ToLocalCoords(float px, float py) const {
    return Brisk::BriskVector2(px - x, py - y);
}

void CWidgetComposition::OnAction(const std::string&, CBaseWidget*) {}

void CWidgetComposition::ChildLayerChanged(CBaseWidget*) { resortNeeded = true; }

void CWidgetComposition::Tidy() {
    // Unlinking or sorting during a walk would move nodes that the walk's iterator stands on.
    if (walkDepth > 0) return;
    if (!pendingRemoval.empty()) {
        std::set<WidgetPtr> purged;
        purged.swap(pendingRemoval);
        cleared.clear();
        ChildList unlinked;
        for (auto it = children.begin(); it != children.end();) {
            // The successor is taken before splicing, because the spliced node moves into unlinked
            // and its own next would lead there.
            auto next = std::next(it);
            if (purged.count(*it)) unlinked.splice(unlinked.end(), children, it);
            it = next;
        }
        // `unlinked` and `purged` release the widgets here.
    }
    if (resortNeeded) {
        resortNeeded = false;
        // std::list::sort is stable, so children of equal layers keep their newest-first order.
        children.sort([](const WidgetPtr& a, const WidgetPtr& b) { return a->layer > b->layer; });
    }
}

// ---- Time and drawing

void CWidgetComposition::Update(float elapsed) {
    Tidy();
    // A disabled composition still purges and re-sorts, but its children get no time.
    if (disabled) return;
    WalkGuard walk(this);
    for (auto it = children.begin(); it != children.end(); ++it) {
        // The copy keeps the child alive even if its own update removes or clears it.
        WidgetPtr child = *it;
        if (!IsCleared(child.get())) child->Update(elapsed);
    }
}

void CWidgetComposition::UpdateF(float elapsed) {
    Tidy();
    if (disabled) return;
    WalkGuard walk(this);
    for (auto it = children.begin(); it != children.end(); ++it) {
        WidgetPtr child = *it;
        if (!IsCleared(child.get())) child->UpdateF(elapsed);
    }
}

void CWidgetComposition::Draw(Brisk::Graphics* g) {
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    PrepareGraphics(g);
    WalkGuard walk(this);
    // Walks from last to first, so children earlier in the list are drawn over later ones.
    for (auto it = children.end(); it != children.begin();) {
        --it;
        WidgetPtr child = *it;
        if (child->visible && !IsCleared(child.get())) child->Draw(g);
    }
}

// ---- Input

template <typename Fn>
void CWidgetComposition::WalkInput(Fn fn) {
    WalkGuard walk(this);
    for (auto it = children.begin(); it != children.end(); ++it) {
        WidgetPtr child = *it;
        // A child removed during this walk or an earlier one (no longer
        // attached here) gets no more input, nor does one that cannot be
        // seen: a hidden modal child would end every walk unseen.
        if (child->disabled || !child->visible || child->parent != this) continue;
        const bool taken = fn(*child);
        // A modal child ends the walk even when it takes nothing, so the children after it get no
        // input.
        if (taken || child->modal) break;
    }
}

void CWidgetComposition::KeyChar(char character, int modifiers) {
    // Key, wheel, move, drag and release handlers report nothing taken, so every eligible child
    // receives the event, up to and including the first modal one.
    WalkInput([&](CBaseWidget& c) {
        c.KeyChar(character, modifiers);
        return false;
    });
}

void CWidgetComposition::KeyDown(int keyCode, int modifiers) {
    WalkInput([&](CBaseWidget& c) {
        c.KeyDown(keyCode, modifiers);
        return false;
    });
}

void CWidgetComposition::KeyUp(int keyCode, int modifiers) {
    WalkInput([&](CBaseWidget& c) {
        c.KeyUp(keyCode, modifiers);
        return false;
    });
}

void CWidgetComposition::MouseWheel(int delta) {
    WalkInput([&](CBaseWidget& c) {
        c.MouseWheel(delta);
        return false;
    });
}

void CWidgetComposition::MouseMove(int px, int py) {
    const CIntVector local = ToLocalCoords(px, py);
    WalkInput([&](CBaseWidget& c) {
        c.MouseMove(local.x, local.y);
        return false;
    });
}

void CWidgetComposition::MouseDrag(int px, int py) {
    const CIntVector local = ToLocalCoords(px, py);
    WalkInput([&](CBaseWidget& c) {
        c.MouseDrag(local.x, local.y);
        return false;
    });
}

void CWidgetComposition::MouseUp(int px, int py, int button) {
    const CIntVector local = ToLocalCoords(px, py);
    WalkInput([&](CBaseWidget& c) {
        c.MouseUp(local.x, local.y, button);
        return false;
    });
}

bool CWidgetComposition::MouseDown(int px, int py, int button, int modifiers) {
    const CIntVector local = ToLocalCoords(px, py);
    // The first child whose MouseDown returns true ends the walk.
    WalkInput([&](CBaseWidget& c) { return c.MouseDown(local.x, local.y, button, modifiers); });
    return false;
}

bool CWidgetComposition::MouseDoubleClick(int px, int py) {
    const CIntVector local = ToLocalCoords(px, py);
    WalkInput([&](CBaseWidget& c) { return c.MouseDoubleClick(local.x, local.y); });
    return false;
}

// ---- Notifications

void CWidgetComposition::OnHide(bool hidden) {
    WalkGuard walk(this);
    for (auto it = children.begin(); it != children.end(); ++it) {
        WidgetPtr child = *it;
        if (!IsCleared(child.get())) child->Hide(hidden);
    }
}

void CWidgetComposition::OnDisable(bool isDisabled) {
    WalkGuard walk(this);
    for (auto it = children.begin(); it != children.end(); ++it) {
        WidgetPtr child = *it;
        if (!IsCleared(child.get())) child->Disable(isDisabled);
    }
}

void CWidgetComposition::OnAddedTo(CWidgetComposition* composition) {
    CBaseWidget::OnAddedTo(composition);
    // The action is reported after the base handling on addition, and before it on removal.
    OnAction("on_add", nullptr);
}

void CWidgetComposition::OnRemovedFrom(CWidgetComposition* composition) {
    OnAction("on_remove", nullptr);
    CBaseWidget::OnRemovedFrom(composition);
}

void CWidgetComposition::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    CWidgetFactory& factory = CWidgetFactory::Instance();
    // A null template leaves the composition unchanged. Errors from the factory or from AddWidget
    // pass out and leave the children added so far in place.
    for (CLoader::CTemplate::CChildIterator it = t->GetFirstChild(); it.Get(); it.Next()) {
        WidgetPtr widget = factory.CreateWidget(it.Get());
        if (widget) AddWidget(widget);
    }
    CBaseWidget::LoadFromTemplate(t);
}

}  // namespace gui
}  // namespace wv
