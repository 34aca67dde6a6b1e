// Archive layout of the game's screen states, layer widget and menu button, and the
// saved game as a whole.
// To add a field later: raise the class's version (BOOST_CLASS_VERSION in
// AppArchive.h; players and profiles in game/core/CoreArchive.h) to
// N and serialize the field only `if (version >= N)`, keeping its default
// for older files.
#include "game/app/AppArchive.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>

// The container headers of this Boost lack this include of their own.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/lua/SavedGameFunctions.h"

namespace k7 {

using boost::serialization::base_object;

template <class Archive>
void CAppState::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CLuaWindow>(*this) & mPauseCounter;
    if constexpr (Archive::is_loading::value)
        Brisk::saved::RequireIndex(mPauseCounter, -Brisk::saved::kMaxCount, Brisk::saved::kMaxCount,
                                   "a screen's pause counter is out of range");
}

template <class Archive>
void CMainMenu::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CAppState>(*this);
}

// The need-saving flag is not kept: a game read back needs saving again.
// "init_game" is not told here but once the whole saved game is read
// (GamesReadBack), so that no script sees a half-read tree.
template <class Archive>
void CGame::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CAppState>(*this) & mPlayer;
}

template <class Archive>
void CLuaLayerWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CBaseWidget>(*this);
}

// The time shown is not kept: a button read back has just shown.
template <class Archive>
void CMenuButton::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CButtonWidget>(*this) & mPressDelay;
    if constexpr (Archive::is_loading::value)
        Brisk::saved::RequireTime(mPressDelay, "a menu button's press delay is out of range");
}

BRISK_ARCHIVE_MEMBER(CAppState);
BRISK_ARCHIVE_MEMBER(CMainMenu);
BRISK_ARCHIVE_MEMBER(CGame);
BRISK_ARCHIVE_MEMBER(CLuaLayerWidget);
BRISK_ARCHIVE_MEMBER(CMenuButton);

void WriteSavedGame(Brisk::ArchiveWriter& ar, const SavedGame& game) {
    ar << game.archiveFlag << game.root << game.state;
}

namespace {

// The widgets below the root form a tree: each is held by the widget its
// parent link names, once. A child whose link names another widget is
// leaving its holder (its removal waits for the next update; it may have
// joined another widget already): it is not walked from here, and it must
// not be one of the holder's own ancestors. Otherwise the children are let
// go (a loop of holders would keep itself alive) and the saved game is
// refused.
void RequireTree(wv::gui::CWidgetComposition& root) {
    std::vector<wv::gui::CWidgetComposition*> compositions{&root}, walk{&root};
    std::set<const wv::gui::CBaseWidget*> seen{&root};
    const char* fault = root.GetParent() ? "the root agent has a parent" : nullptr;
    while (!walk.empty() && !fault) {
        wv::gui::CWidgetComposition* holder = walk.back();
        walk.pop_back();
        for (const auto& child : holder->GetChildren()) {
            if (child->GetParent() != holder) {
                for (const wv::gui::CBaseWidget* up = holder; up && !fault; up = up->GetParent())
                    if (up == child.get()) fault = "a widget holds one of its own holders";
            } else if (!seen.insert(child.get()).second) {
                fault = "a widget is held twice";
            } else if (auto* composition = dynamic_cast<wv::gui::CWidgetComposition*>(child.get())) {
                compositions.push_back(composition);
                walk.push_back(composition);
            }
            if (fault) break;
        }
    }
    if (!fault) return;
    for (wv::gui::CWidgetComposition* composition : compositions) composition->ClearWidgets();
    throw Brisk::ArchiveDamaged(fault);
}

// ---- Links between the objects read
//
// A saved game is outside input, and a well-formed one can still name, in a
// raw pointer, an object that does not live as long as the widget that
// names it; the widget would use it after it is freed (a particle widget
// removing itself from a parent that only a pending-removal set held). The
// links the reader restores must agree with what holds what, as they do in
// a game in play:
//  - a widget's parent link names a composition read from the same file
//    whose child list holds it, and which is not removing it (a parent that
//    lets a child go clears the link; one that never held it would not);
//  - a composition's pending removals are children of its own (the purge
//    lets them go), and a child whose parent link names another composition
//    is one it is removing (it has left, or joined the other one);
//  - no widget holds itself through child lists, nor a particle node itself
//    through its children (the updates would never end);
//  - a check box's caption names as its owner the check box whose caption
//    it is, or none (the owner clears the link only when it goes itself);
//  - the functions a Lua window calls (its update, key and action handlers)
//    are the ones the scripts list for saved games; the particles' own Lua
//    functions are held to the same list when they are called.
// The other pointers a saved game restores are shared pointers, which keep
// their objects alive, or names looked up again (Lua machines, pictures,
// fonts, scenes). A file that breaks one of these rules is refused as damaged.

using WidgetSet = std::unordered_set<const wv::gui::CBaseWidget*>;

bool Holds(const wv::gui::CWidgetComposition& holder, const wv::gui::CBaseWidget* widget) {
    for (const auto& child : holder.GetChildren())
        if (child.get() == widget) return true;
    return false;
}

bool Removing(const wv::gui::CWidgetComposition& holder, const wv::gui::CBaseWidget* widget) {
    for (const auto& child : holder.GetPendingRemovals())
        if (child.get() == widget) return true;
    return false;
}

const char* ParentFault(const wv::gui::CBaseWidget& widget, const WidgetSet& read) {
    const wv::gui::CWidgetComposition* parent = widget.GetParent();
    if (!parent) return nullptr;
    if (!read.count(parent)) return "a widget's parent is not one of the saved widgets";
    if (!Holds(*parent, &widget)) return "a widget's parent does not hold it";
    if (Removing(*parent, &widget)) return "a widget names as its parent the composition that removes it";
    return nullptr;
}

const char* ChildListFault(const wv::gui::CWidgetComposition& holder) {
    for (const auto& removed : holder.GetPendingRemovals())
        if (!Holds(holder, removed.get())) return "a composition removes a widget it does not hold";
    for (const auto& child : holder.GetChildren())
        if (child->GetParent() != &holder && !Removing(holder, child.get()))
            return "a composition holds a widget that names another parent";
    return nullptr;
}

const char* CheckboxCaptionFault(const wv::gui::CBaseWidget& widget, const WidgetSet& read) {
    const auto* caption = dynamic_cast<const wv::gui::CCheckboxWidget::CCheckboxLabel*>(&widget);
    const wv::gui::CCheckboxWidget* owner = caption ? caption->GetOwner() : nullptr;
    if (!owner) return nullptr;
    if (!read.count(owner) || owner->GetLabel().get() != caption)
        return "a check box caption names a check box that is not its owner";
    return nullptr;
}

const char* HandlerFault(const wv::gui::CBaseWidget& widget) {
    const auto* window = dynamic_cast<const wv::gui::CLuaWindow*>(&widget);
    if (!window) return nullptr;
    std::vector<const std::string*> names{&window->GetUpdateHandler(), &window->GetKeyHandler(),
                                          &window->GetGenericHandler()};
    for (const auto& action : window->GetHandlers())
        for (const auto& handler : action.second) names.push_back(&handler.function);
    for (const std::string* name : names)
        if (!name->empty() && !wv::lua::IsSavedGameFunction(window->GetLuaMachine(), *name))
            return "a window names a function the scripts do not list for saved games";
    return nullptr;
}

// Depth-first over one kind of holding; true when a walk comes back to an
// object it stands in. `next(object, visit)` calls `visit` for each object
// the object holds.
template <class T, class Next>
bool HoldsItself(const std::vector<const T*>& starts, Next next) {
    enum Mark { kOnWalk, kDone };
    std::map<const T*, Mark> marks;
    struct Frame {
        const T* object;
        std::vector<const T*> held;
        size_t at = 0;
    };
    for (const T* start : starts) {
        if (marks.count(start)) continue;
        std::vector<Frame> walk;
        auto enter = [&](const T* object) {
            marks[object] = kOnWalk;
            Frame frame{object, {}, 0};
            next(*object, [&frame](const T* held) { frame.held.push_back(held); });
            walk.push_back(std::move(frame));
        };
        enter(start);
        while (!walk.empty()) {
            Frame& top = walk.back();
            if (top.at == top.held.size()) {
                marks[top.object] = kDone;
                walk.pop_back();
                continue;
            }
            const T* held = top.held[top.at++];
            auto mark = marks.find(held);
            if (mark == marks.end())
                enter(held);
            else if (mark->second == kOnWalk)
                return true;
        }
    }
    return false;
}

const char* HoldingFault(const std::vector<wv::gui::CBaseWidget*>& widgets) {
    std::vector<const wv::gui::CBaseWidget*> compositions;
    std::vector<const wv::graphics::CParticleNode*> nodes;
    for (const wv::gui::CBaseWidget* widget : widgets) {
        if (dynamic_cast<const wv::gui::CWidgetComposition*>(widget)) compositions.push_back(widget);
        if (const auto* particles = dynamic_cast<const wv::gui::CParticleWidget*>(widget))
            for (const auto& node : particles->GetParticleNodes()) nodes.push_back(node.get());
    }
    const bool widgetLoop = HoldsItself(compositions, [](const wv::gui::CBaseWidget& widget, auto visit) {
        if (const auto* holder = dynamic_cast<const wv::gui::CWidgetComposition*>(&widget))
            for (const auto& child : holder->GetChildren()) visit(child.get());
    });
    if (widgetLoop) return "widgets hold each other";
    const bool nodeLoop = HoldsItself(nodes, [](const wv::graphics::CParticleNode& node, auto visit) {
        for (const auto& child : node.GetChildren()) visit(child.get());
    });
    if (nodeLoop) return "particles hold each other";
    return nullptr;
}

// Lets every particle node the reader read go of its children, so that
// nodes that hold each other do not keep themselves alive.
void ReleaseParticles(const std::vector<wv::gui::CBaseWidget*>& widgets) {
    std::vector<wv::graphics::ParticleNodePtr> walk;
    for (const wv::gui::CBaseWidget* widget : widgets)
        if (const auto* particles = dynamic_cast<const wv::gui::CParticleWidget*>(widget))
            walk.insert(walk.end(), particles->GetParticleNodes().begin(), particles->GetParticleNodes().end());
    std::set<const wv::graphics::CParticleNode*> seen;
    while (!walk.empty()) {
        const wv::graphics::ParticleNodePtr node = walk.back();
        walk.pop_back();
        if (!seen.insert(node.get()).second) continue;
        walk.insert(walk.end(), node->GetChildren().begin(), node->GetChildren().end());
        node->Destroy();
    }
}

// Checks the links of every widget the reader read. A refusal first lets
// every composition's children and every particle node's children go (kept
// alive until all are cleared), so that widgets or particles that hold each
// other do not keep themselves alive.
void RequireLinks(const std::vector<wv::gui::CBaseWidget*>& widgets) {
    const WidgetSet read(widgets.begin(), widgets.end());
    const char* fault = HoldingFault(widgets);
    for (auto it = widgets.begin(); it != widgets.end() && !fault; ++it) {
        const wv::gui::CBaseWidget& widget = **it;
        fault = ParentFault(widget, read);
        if (!fault) fault = CheckboxCaptionFault(widget, read);
        if (!fault) fault = HandlerFault(widget);
        if (const auto* holder = dynamic_cast<const wv::gui::CWidgetComposition*>(&widget); holder && !fault)
            fault = ChildListFault(*holder);
    }
    if (!fault) return;
    std::vector<wv::gui::CWidgetComposition::WidgetPtr> keep;
    std::vector<wv::gui::CWidgetComposition*> compositions;
    for (wv::gui::CBaseWidget* widget : widgets) {
        if (auto* holder = dynamic_cast<wv::gui::CWidgetComposition*>(widget)) {
            keep.insert(keep.end(), holder->GetChildren().begin(), holder->GetChildren().end());
            keep.insert(keep.end(), holder->GetPendingRemovals().begin(), holder->GetPendingRemovals().end());
            compositions.push_back(holder);
        }
    }
    for (wv::gui::CWidgetComposition* holder : compositions) holder->ClearWidgets();
    ReleaseParticles(widgets);
    throw Brisk::ArchiveDamaged(fault);
}

}  // namespace

void ReadSavedGame(Brisk::ArchiveReader& ar, SavedGame& game) {
    ar >> game.archiveFlag >> game.root >> game.state;
    Brisk::RequireArchive(game.root != nullptr, "a saved game holds no root agent");
    Brisk::RequireArchive(!ar.HasUnownedObjects(), "a saved game holds widgets outside its tree");
    RequireLinks(wv::gui::WidgetsRead(ar));
    RequireTree(*game.root);
}

std::vector<std::shared_ptr<CGame>> GamesReadBack(const SavedGame& game) {
    std::vector<std::shared_ptr<CGame>> games;
    std::function<void(const wv::gui::CWidgetComposition::WidgetPtr&)> walk = [&](const wv::gui::CWidgetComposition::WidgetPtr& widget) {
        if (auto* composition = dynamic_cast<wv::gui::CWidgetComposition*>(widget.get()))
            for (const wv::gui::CWidgetComposition::WidgetPtr& child : composition->GetChildren()) walk(child);
        if (auto found = std::dynamic_pointer_cast<CGame>(widget)) games.push_back(found);
    };
    if (game.root) walk(game.root);
    if (auto state = std::dynamic_pointer_cast<CGame>(game.state))
        if (std::find(games.begin(), games.end(), state) == games.end()) games.push_back(state);
    return games;
}

}  // namespace k7

BOOST_CLASS_EXPORT_IMPLEMENT(k7::CAppState)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CMainMenu)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CGame)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CLuaLayerWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CMenuButton)
