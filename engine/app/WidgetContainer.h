#pragma once
// The engine's retained widget tree: a container holds an ordered list of
// child widgets (back to front) and implements invalidation tracking, the
// tick walk, the paint walk and the hit test. Containers never own their
// children: appending or detaching a child neither creates nor deletes it.
#include <cstdint>
#include <list>

#include "engine/base/TRect.h"

namespace Brisk {

class Graphics;
class Widget;
class WidgetManager;

// Services a widget receives during a walk.
enum WidgetCapability {
    CAPABILITY_TICK = 0x01,     // Tick and TickFraction run
    CAPABILITY_PAINT = 0x04,    // Paint runs
    CAPABILITY_CLIP = 0x08,     // the subtree is clipped to the widget (when its clip flag is set)
    CAPABILITY_POINTER = 0x10,  // the hit test can find the widget
    CAPABILITY_FOCUS = 0x20,    // the widget may keep the focus behind a modal widget
    CAPABILITY_DEFAULT = 0x3D,
};

// A change to a capability mask: (mask | add) & ~remove.
struct MaskModifier {
    int add = 0;
    int remove = 0;

    MaskModifier() = default;
    MaskModifier(int add_, int remove_) : add(add_), remove(remove_) {}
    int Apply(int mask) const { return (mask | add) & ~remove; }
    bool operator==(const MaskModifier& o) const { return add == o.add && remove == o.remove; }
    bool operator!=(const MaskModifier& o) const { return !(*this == o); }
};

// Passed by reference down every walk. Widgets at or past the modal widget
// use the above mask, the others the behind mask; once the walk reaches the
// modal widget `above` stays set for the rest of the walk.
struct WalkFlags {
    int aboveMask = CAPABILITY_DEFAULT;
    int behindMask = CAPABILITY_DEFAULT;
    bool above = true;

    int Mask() const { return above ? aboveMask : behindMask; }
};

class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Empties the child list; deletes no child. The former children are left
    // without a parent (and without a manager when this was in a tree).
    virtual ~WidgetContainer();

    // ---- Virtual operations
    virtual Rect GetBounds() const { return Rect(mX, mY, mWidth, mHeight); }
    // True when both bounds overlap with a non-empty intersection.
    virtual bool Overlaps(const WidgetContainer* other) const;
    virtual void InvalidateChild(Widget* child);
    virtual void Invalidate();
    virtual void InvalidateChildArea(Widget* child);
    virtual void InvalidateArea();
    virtual void OnManagerAttached(WidgetManager* manager);
    virtual void OnManagerDetached(WidgetManager* manager);
    virtual void Tick();
    virtual void TickTree(WalkFlags& flags);
    virtual void TickFraction(float ticks);
    virtual void TickFractionTree(WalkFlags& flags, float ticks);
    virtual void Paint(Graphics* g);
    virtual void PaintTree(WalkFlags& flags, Graphics* g);

    // ---- Tree operations
    // Appends the widget in front of the other children. Nothing when it is
    // already a child, is null, or is this container or one of its ancestors;
    // a widget that belongs to another container is detached from it first.
    void AppendChild(Widget* widget);
    // Takes the widget out of the tree; nothing when it is not a child.
    void DetachChild(Widget* widget);
    // Marks this container and every widget below it for repainting.
    void InvalidateAll();
    // The frontmost widget under (x, y) (this container's coordinates) that
    // the mask lets the hit test find, or null. `inside` tells whether the
    // point lay inside a pointer-visible widget; the local coordinates are
    // those of the found widget. Every out pointer may be null.
    Widget* FindWidgetAt(int x, int y, int mask, bool* inside = nullptr, int* localX = nullptr,
                         int* localY = nullptr);
    // Depth-first in child order: true when `a` is met before `b`, false
    // when `b` is met first or neither is found; `done` is set when either is met.
    bool IsBehind(const WidgetContainer* a, const WidgetContainer* b, bool& done) const;

    // ---- State
    const ChildList& GetChildren() const { return mChildren; }
    WidgetManager* GetManager() const { return mManager; }
    WidgetContainer* GetParent() const { return mParent; }
    bool IsInvalidated() const { return mInvalidated; }
    void SetInvalidated(bool on) { mInvalidated = on; }
    int GetTickCount() const { return mTickCount; }
    uint32_t GetLastTick() const { return mLastTick; }
    int GetX() const { return mX; }
    int GetY() const { return mY; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    bool IsSeeThrough() const { return mSeeThrough; }
    void SetSeeThrough(bool on) { mSeeThrough = on; }
    bool GetClip() const { return mClip; }
    void SetClip(bool on) { mClip = on; }
    // True when `root` is this container or one of its ancestors.
    bool IsInSubtreeOf(const WidgetContainer* root) const;

    // A position in the child list that stays valid whatever happens to the
    // list while it is in use: detaching the child it stands on moves it
    // back to the last child it visited, so the walk goes on with the first
    // child not yet visited. Children appended during a forward walk are
    // reached by it. Walks live on the stack; each container keeps a list of
    // the walks now running over its children.
    class ChildWalk {
    public:
        enum Direction { FORWARD, BACKWARD };
        // Starts before `first` (the first child the walk returns); by default
        // before the first child (forward) or the last one (backward).
        explicit ChildWalk(const WidgetContainer& container, Direction direction = FORWARD);
        ChildWalk(const WidgetContainer& container, ChildList::const_iterator first, Direction direction);
        ~ChildWalk();
        ChildWalk(const ChildWalk&) = delete;
        ChildWalk& operator=(const ChildWalk&) = delete;

        // The next child, or null when the walk is over.
        Widget* Next();

    private:
        friend class WidgetContainer;
        // Called just before `it` leaves the list.
        void ChildLeaving(ChildList::const_iterator it);

        const WidgetContainer& mContainer;
        ChildWalk* mNextWalk;
        ChildList::const_iterator mPos;  // the child returned last
        Direction mDirection;
        bool mAtStart = true;  // nothing returned yet (or everything returned has left)
        bool mDone = false;
    };

protected:
    friend class WidgetManager;
    friend class Widget;

    // Forgets every child: no parent, and no manager in their subtrees.
    void ReleaseChildren();
    // Clears the manager of `widget` and of everything below it.
    static void DropManager(WidgetContainer* widget);

    ChildList mChildren;
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    uint32_t mLastTick = 0;
    int mTickCount = 0;
    bool mInvalidated = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mSeeThrough = false;
    bool mClip = true;

private:
    // The walks now running over this container's children.
    mutable ChildWalk* mWalks = nullptr;
};

}  // namespace Brisk
