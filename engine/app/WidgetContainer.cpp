/*
 * Keeps the widget tree's bookkeeping: each container's back-to-front child list, walks over that
 * list that survive changes to it, repaint marking, attaching and detaching with manager
 * notifications, and the recursive tick, paint and hit-test passes. Every pass iterates through a
 * ChildWalk registered on the container, so DetachChild can move each running walk before it
 * erases a child, and handlers that change siblings in the middle of a pass do not break the
 * iteration. Marks climb to the root, and only there are overlapping siblings marked too. The tick
 * and paint passes switch the shared WalkFlags to the above mask at the modal widget; the hit
 * test, going front to back, applies the behind modifier past it instead.
 */
#include "engine/app/WidgetContainer.h"

#include <algorithm>
#include <iterator>

#include "engine/app/Widget.h"
#include "engine/app/WidgetManager.h"
#include "engine/graphics/Graphics.h"

namespace Brisk {

// ---------------------------------------------------------------------------
// Walk positions

WidgetContainer::ChildWalk::ChildWalk(const WidgetContainer& container, Direction direction)
    : mContainer(container), mNextWalk(container.mWalks), mDirection(direction) {
    // Pushes the walk onto the front of the container's list; mWalks is mutable, so walks can
    // register on a const container.
    container.mWalks = this;
}

WidgetContainer::ChildWalk::ChildWalk(const WidgetContainer& container, ChildList::const_iterator first,
                                      Direction direction)
    : ChildWalk(container, direction) {
    const ChildList& list = container.mChildren;
    // mPos is set to the child just before `first` in walk order, so that the first Next steps
    // onto `first`: a forward walk from the third child stands on the second. When `first` begins
    // the walk order, mAtStart stays true, and an end iterator gives a walk that is already done.
    if (first == list.end()) {
        mDone = true;
    } else if (direction == FORWARD) {
        if (first != list.begin()) {
            mPos = std::prev(first);
            mAtStart = false;
        }
    } else {
        auto after = std::next(first);
        if (after != list.end()) {
            mPos = after;
            mAtStart = false;
        }
    }
}

WidgetContainer::ChildWalk::~ChildWalk() {
    // Walks end in reverse order of their start, except when an exception
    // unwinds several at once; search to be safe.
    for (ChildWalk** link = &mContainer.mWalks; *link; link = &(*link)->mNextWalk) {
        if (*link == this) {
            *link = mNextWalk;
            break;
        }
    }
}

Widget* WidgetContainer::ChildWalk::Next() {
    if (mDone) return nullptr;
    const ChildList& list = mContainer.mChildren;
    if (mDirection == FORWARD) {
        // Before anything is returned, a forward walk begins at begin() and a backward walk at the
        // last child. end() is read again on every step, so children appended during a forward
        // walk are reached. Once mDone is set, later calls keep returning null even if children
        // are added afterwards.
        if (mAtStart) {
            mPos = list.begin();
            mAtStart = false;
        } else {
            ++mPos;
        }
        if (mPos == list.end()) {
            mDone = true;
            return nullptr;
        }
    } else {
        if (mAtStart) {
            if (list.empty()) {
                mDone = true;
                return nullptr;
            }
            mPos = std::prev(list.end());
            mAtStart = false;
        } else if (mPos == list.begin()) {
            mDone = true;
            return nullptr;
        } else {
            --mPos;
        }
    }
    return *mPos;
}

void WidgetContainer::ChildWalk::ChildLeaving(ChildList::const_iterator it) {
    // Only a walk standing exactly on the leaving child has to move. Erasing from a std::list
    // invalidates only the erased element, so the other walks' positions stay valid.
    if (mDone || mAtStart || it != mPos) return;
    // Step back onto the last child visited before this one, so that Next
    // returns whatever follows it once the child is gone.
    const ChildList& list = mContainer.mChildren;
    if (mDirection == FORWARD) {
        // In [A, B, C], a forward walk on B that loses B moves to A, so Next returns C. If the
        // leaving child is the first one, the walk goes back to its start, so Next returns the new
        // first child.
        if (it == list.begin())
            mAtStart = true;
        else
            --mPos;
    } else {
        // Backward, the last visited child is the next one in the list: a walk on B in [A, B, C]
        // moves to C, and Next then steps to A. Standing on the last child, it reaches end() and
        // restarts from the new last child.
        ++mPos;
        if (mPos == list.end()) mAtStart = true;
    }
}

// ---------------------------------------------------------------------------
// Lifetime

WidgetContainer::~WidgetContainer() { ReleaseChildren(); }

void WidgetContainer::ReleaseChildren() {
    // Managers are cleared only when this container was in a tree. The list is emptied at once
    // rather than child by child through ChildLeaving, so every running walk is ended. No manager
    // callbacks run here.
    const bool inTree = mManager != nullptr;
    for (Widget* child : mChildren) {
        child->mParent = nullptr;
        if (inTree) DropManager(child);
    }
    for (ChildWalk* walk = mWalks; walk; walk = walk->mNextWalk) walk->mDone = true;
    mChildren.clear();
}

void WidgetContainer::DropManager(WidgetContainer* widget) {
    widget->mManager = nullptr;
    for (Widget* child : widget->mChildren) DropManager(child);
}

bool WidgetContainer::IsInSubtreeOf(const WidgetContainer* root) const {
    // The loop starts at this container, so a container counts as being in its own subtree.
    for (const WidgetContainer* c = this; c; c = c->mParent)
        if (c == root) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Geometry and invalidation

bool WidgetContainer::Overlaps(const WidgetContainer* other) const {
    if (!other) return false;
    const Rect a = GetBounds();
    const Rect b = other->GetBounds();
    // Edges are 64-bit so that sums cannot wrap. Touching rectangles do not overlap: a at x 0 with
    // width 10 and b at x 10 give left 10 and right 10.
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    return left < right && top < bottom;
}

void WidgetContainer::Invalidate() {
    // The cast relies on only Widgets ever having a parent, which AppendChild's Widget* parameter
    // ensures. Each level hands the mark to its parent, and only a container without a parent
    // marks itself.
    if (mParent)
        mParent->InvalidateChild(static_cast<Widget*>(this));
    else
        mInvalidated = true;
}

void WidgetContainer::InvalidateArea() {
    if (mParent)
        mParent->InvalidateChildArea(static_cast<Widget*>(this));
    else
        mInvalidated = true;
}

void WidgetContainer::InvalidateChild(Widget* child) {
    // An already marked child returns at once, which ends the mutual recursion between overlapping
    // siblings. The parent is marked first, so marks reach the root.
    if (!child || child->mInvalidated) return;
    Invalidate();
    child->mInvalidated = true;
    if (mParent) return;
    // At the root: a see-through widget needs what lies behind it repainted
    // too; an opaque one only the widgets in front of it that overlap it.
    if (child->mSeeThrough) {
        InvalidateChildArea(child);
        return;
    }
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end()) return;
    // Only siblings after the child in the list are drawn over it, so only they need repainting.
    ChildWalk walk(*this, std::next(it), ChildWalk::FORWARD);
    while (Widget* sibling = walk.Next()) {
        if (sibling->IsShown() && sibling->Overlaps(child)) InvalidateChild(sibling);
    }
}

void WidgetContainer::InvalidateChildArea(Widget* child) {
    if (!child) return;
    // There is no early return on an already marked child, because the area behind it must still
    // repaint.
    InvalidateArea();
    child->mInvalidated = true;
    if (mParent) return;
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end()) return;
    // Behind the child, nearest first, down to the first opaque sibling that
    // covers the whole visible part of the child.
    if (it != mChildren.begin()) {
        // The covering test checks the two corners of the part of the child inside the root: an
        // area of (0, 5, 20, 20) checks (0, 5) and (19, 24).
        const Rect area = child->GetBounds().Intersection(Rect(0, 0, mWidth, mHeight));
        ChildWalk walk(*this, std::prev(it), ChildWalk::BACKWARD);
        while (Widget* sibling = walk.Next()) {
            if (!sibling->IsShown()) continue;
            if (!sibling->IsNotOpaque() && !sibling->IsSeeThrough() && sibling->ContainsPoint(area.x, area.y) &&
                sibling->ContainsPoint(area.x + area.width - 1, area.y + area.height - 1)) {
                // An opaque sibling covering that whole part hides everything behind it, so the
                // walk stops there.
                sibling->Invalidate();
                break;
            }
            if (sibling->Overlaps(child)) InvalidateChild(sibling);
        }
    }
    // In front of it (the child itself is already marked).
    it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end()) return;
    ChildWalk walk(*this, it, ChildWalk::FORWARD);
    while (Widget* sibling = walk.Next()) {
        if (sibling->IsShown() && sibling->Overlaps(child)) InvalidateChild(sibling);
    }
}

void WidgetContainer::InvalidateAll() {
    // Each child is marked before its own InvalidateAll runs. Its Invalidate then reaches this
    // container's InvalidateChild, which returns at once, so no sibling propagation happens during
    // this pass.
    Invalidate();
    ChildWalk walk(*this);
    while (Widget* child = walk.Next()) {
        child->mInvalidated = true;
        child->InvalidateAll();
    }
}

// ---------------------------------------------------------------------------
// Tree

void WidgetContainer::AppendChild(Widget* widget) {
    // An existing child is left where it is rather than moved to the front. IsInSubtreeOf is true
    // when the widget is this container or one of its ancestors.
    if (!widget || widget->mParent == this) return;
    // A container cannot hold itself or one of its ancestors.
    if (IsInSubtreeOf(widget)) return;
    if (widget->mParent) widget->mParent->DetachChild(widget);
    // A handler run by that detach may have placed the widget already.
    if (widget->mParent) return;
    // The back of the list is the front in paint order. The parent and manager are set before
    // OnManagerAttached, so the callback sees the widget already in place.
    mChildren.push_back(widget);
    widget->mManager = mManager;
    widget->mParent = this;
    if (WidgetManager* manager = mManager) {
        widget->OnManagerAttached(manager);
        widget->InvalidateArea();
        manager->RecheckHover();
    }
    // Runs even without a manager, so a tree built before it is attached still gets marked.
    Invalidate();
}

void WidgetContainer::DetachChild(Widget* widget) {
    if (!widget || widget->mParent != this) return;
    // Clean-up runs while the widget is still in the list, so InvalidateChildArea can find it and
    // repaint the area it covered.
    if (WidgetManager* manager = mManager) {
        manager->ForgetWidget(widget);
        manager->DropStackReferences(widget);
        widget->OnManagerDetached(manager);
        // References the callbacks may have set again inside the subtree.
        manager->ForgetSubtree(widget);
        InvalidateChildArea(widget);
    }
    // A callback may have detached it already.
    if (widget->mParent != this) return;
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end()) return;
    // The walks must be told before the erase, because ChildLeaving compares and steps iterators
    // that the erase invalidates.
    for (ChildWalk* walk = mWalks; walk; walk = walk->mNextWalk) walk->ChildLeaving(it);
    mChildren.erase(it);
    DropManager(widget);
    widget->mParent = nullptr;
}

void WidgetContainer::OnManagerAttached(WidgetManager* manager) {
    // Each child gets the manager before its callback, and the callback's recursion carries the
    // manager down the deeper levels.
    ChildWalk walk(*this);
    while (Widget* child = walk.Next()) {
        child->mManager = manager;
        child->OnManagerAttached(manager);
    }
    Invalidate();
}

void WidgetContainer::OnManagerDetached(WidgetManager* manager) {
    ChildWalk walk(*this);
    // This is the reverse of attaching: each child is forgotten and notified while it still has
    // the manager, and only then is the manager cleared. This container's own manager is cleared
    // later by DetachChild's DropManager.
    while (Widget* child = walk.Next()) {
        manager->ForgetWidget(child);
        child->OnManagerDetached(manager);
        child->mManager = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Walks

void WidgetContainer::Tick() { ++mTickCount; }

void WidgetContainer::TickTree(WalkFlags& flags) {
    WidgetManager* manager = mManager;
    if (!manager) return;
    const uint32_t now = uint32_t(manager->mTickCount);
    // Tick runs at most once per value of the manager's tick count: with both at 7, it is skipped.
    // The mask decides only this widget's Tick; its children are still walked, and hidden ones are
    // ticked too.
    if ((flags.Mask() & CAPABILITY_TICK) && mLastTick != now) {
        mLastTick = now;
        Tick();
    }
    ChildWalk walk(*this);
    while (Widget* child = walk.Next()) {
        // A container that left the tree during the walk stops walking.
        if (!mManager) break;
        // Set before the modal widget's subtree is walked, so it and everything after it use the
        // above mask.
        if (child == mManager->mModalWidget) flags.above = true;
        child->TickTree(flags);
    }
}

void WidgetContainer::TickFraction(float /*ticks*/) {}

void WidgetContainer::TickFractionTree(WalkFlags& flags, float ticks) {
    if (!mManager) return;
    // Unlike TickTree, there is no once-per-tick guard; it runs on every call.
    if (flags.Mask() & CAPABILITY_TICK) TickFraction(ticks);
    ChildWalk walk(*this);
    while (Widget* child = walk.Next()) {
        if (!mManager) break;
        if (child == mManager->mModalWidget) flags.above = true;
        child->TickFractionTree(flags, ticks);
    }
}

void WidgetContainer::Paint(Graphics* /*g*/) {}

void WidgetContainer::PaintTree(WalkFlags& flags, Graphics* g) {
    const int mask = flags.Mask();
    // The clip is narrowed in local coordinates before this widget or any child draws.
    if (mClip && (mask & CAPABILITY_CLIP)) g->NarrowClip(0, 0, mWidth, mHeight);
    if (mChildren.empty()) {
        if (mask & CAPABILITY_PAINT) Paint(g);
        return;
    }
    if (mask & CAPABILITY_PAINT) {
        // Paint runs between SaveState and the end of the guard's scope, which closes before any
        // child is drawn.
        g->SaveState();
        GraphicsStateGuard guard(g);
        Paint(g);
    }
    ChildWalk walk(*this);
    while (Widget* child = walk.Next()) {
        if (!child->IsShown()) continue;
        if (mManager && child == mManager->mModalWidget) flags.above = true;
        // Each child draws through its own Graphics built from this one and translated to the
        // child's position. Hidden children are skipped and keep their marks.
        Graphics copy(*g);
        copy.Translate(child->mX, child->mY);
        child->PaintTree(flags, &copy);
        child->mInvalidated = false;
    }
}

// ---------------------------------------------------------------------------
// Hit test

Widget* WidgetContainer::FindWidgetAt(int x, int y, int mask, bool* inside, int* localX, int* localY) {
    bool insideStore = false;
    if (!inside) inside = &insideStore;
    *inside = false;
    // The walk goes backward from the last child, which is the frontmost. A child's descendants
    // are searched before the child itself, so the deepest hit wins.
    ChildWalk walk(*this, ChildWalk::BACKWARD);
    while (Widget* child = walk.Next()) {
        if ((mask & CAPABILITY_POINTER) && child->IsShown()) {
            const int cx = x - child->mX;
            const int cy = y - child->mY;
            bool childInside = false;
            if (Widget* found = child->FindWidgetAt(cx, cy, mask, &childInside, localX, localY)) {
                *inside = true;
                return found;
            }
            // A descendant took the point without yielding a widget, so the point stops here.
            if (childInside) {
                *inside = true;
                return nullptr;
            }
            if (child->IsPointerVisible() && child->InnerBounds().Contains(x, y)) {
                *inside = true;
                // An inactive child blocks the point: the search ends with inside set and no
                // widget.
                if (child->IsInactive()) return nullptr;
                if (child->HitsPoint(cx, cy)) {
                    if (localX) *localX = cx;
                    if (localY) *localY = cy;
                    return child;
                }
            }
        }
        // Children behind the modal widget are searched with the behind mask.
        if (mManager && child == mManager->mModalWidget) mask = mManager->mBehindModifier.Apply(mask);
    }
    *inside = false;
    return nullptr;
}

bool WidgetContainer::IsBehind(const WidgetContainer* a, const WidgetContainer* b, bool& done) const {
    // Pre-order: each child is compared before its subtree is searched, so with children [P
    // containing a, b], the search into P finds a and returns true.
    for (const Widget* child : mChildren) {
        if (child == a) {
            done = true;
            return true;
        }
        if (child == b) {
            done = true;
            return false;
        }
        const bool result = child->IsBehind(a, b, done);
        if (done) return result;
    }
    return false;
}

}  // namespace Brisk
