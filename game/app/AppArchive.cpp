// Archive layout of the game's screen states, layer widget and menu button, and the
// saved game as a whole.
// To add a field later: raise the class's version (BOOST_CLASS_VERSION in
// AppArchive.h; players and profiles in game/core/CoreArchive.h) to
// N and serialize the field only `if (version >= N)`, keeping its default
// for older files.
#include "game/app/AppArchive.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>

// The container headers of this Boost lack this include of their own.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "engine/base/SavedGameBudget.h"
#include "framework/graphics/CLuaAction.h"
#include "framework/graphics/CLuaEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/widgets/WidgetArchive.h"
#include "framework/lua/SavedGameFunctions.h"
#include "game/app/CApplication.h"
#include "game/app/SavedGameBudgetPlaces.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"
#include "game/progress/CShopButton.h"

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
//  - a widget a class keeps in a field of its own (a button's caption and
//    pictures, a scroll bar's buttons, a list's scroll bar, a window's
//    background, the board's pictures) is one of its own children, so that
//    it can neither hold its holder (a loop of owners that is never freed)
//    nor reach up the tree; a part that holds no widgets (a picture, a
//    caption) may also stand nowhere yet, and a list's lines always do; a
//    check box's caption names it as its owner and stands beside it, in its
//    parent (the owner clears the link only when it goes itself);
//  - the root is enabled and shown; the current screen is a window of the
//    root, not one being removed, and the root and the windows in it hold
//    only the windows the scripts list for saved games, each in its place,
//    once, of its class; each names a function only in the role the scripts
//    list it for (a window's update, key and action handlers), and so does
//    each particle (its Lua actions and emitters), on the game's Lua
//    machine. A file cannot so make the menu's Quit or Play run by itself,
//    nor leave the player in a screen that draws nothing, takes every press
//    or has no way out.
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

// ---- Parts: the widgets a class keeps in fields of its own

// Whether every part (null ones aside) is a child `holder` holds and keeps,
// or, when it cannot hold widgets itself (a picture, a caption), a part of
// its own that stands nowhere (one made and not shown yet, one taken off).
bool OwnParts(const wv::gui::CWidgetComposition& holder, std::initializer_list<const wv::gui::CBaseWidget*> parts) {
    for (const wv::gui::CBaseWidget* part : parts) {
        if (!part) continue;
        if (part->GetParent() == &holder && Holds(holder, part) && !Removing(holder, part)) continue;
        if (!part->GetParent() && !dynamic_cast<const wv::gui::CWidgetComposition*>(part)) continue;
        return false;
    }
    return true;
}

template <class Container>
bool AllOwnParts(const wv::gui::CWidgetComposition& holder, const Container& parts) {
    for (const auto& part : parts)
        if (!OwnParts(holder, {part.get()})) return false;
    return true;
}

template <class T>
const wv::gui::CBaseWidget* Raw(const std::shared_ptr<T>& part) {
    return part.get();
}

const char* FrameworkPartFault(const wv::gui::CBaseWidget& widget, std::set<const wv::gui::CBaseWidget*>& lines) {
    using namespace wv::gui;
    if (const auto* button = dynamic_cast<const CButtonWidget*>(&widget)) {
        bool own = OwnParts(*button, {Raw(button->GetLabel())});
        for (int state = 0; state < CButtonWidget::state_count; ++state)
            own = own && OwnParts(*button, {Raw(button->GetStateImage(state))});
        if (!own) return "a button's caption or picture is not its own";
    } else if (const auto* link = dynamic_cast<const CHyperlinkWidget*>(&widget)) {
        if (!OwnParts(*link, {Raw(link->GetLabel())})) return "a hyperlink's caption is not its own";
    } else if (const auto* edit = dynamic_cast<const CEditWidget*>(&widget)) {
        if (!OwnParts(*edit, {Raw(edit->GetBackground())})) return "an edit box's background is not its own";
    } else if (const auto* slider = dynamic_cast<const CSliderWidget*>(&widget)) {
        if (!OwnParts(*slider, {Raw(slider->GetLabel()), Raw(slider->GetThumb()), Raw(slider->GetTrack())}))
            return "a slider's caption, thumb or track is not its own";
    } else if (const auto* scroll = dynamic_cast<const CScrollWidget*>(&widget)) {
        if (!OwnParts(*scroll, {Raw(scroll->GetThumb()), Raw(scroll->GetTopButton()), Raw(scroll->GetBottomButton()),
                                Raw(scroll->GetBack())}))
            return "a scroll bar's thumb, button or back is not its own";
    } else if (const auto* list = dynamic_cast<const CListWidget*>(&widget)) {
        if (!OwnParts(*list, {Raw(list->GetScroll()), Raw(list->GetBack())}))
            return "a list's scroll bar or back is not its own";
        for (unsigned i = 0; i < list->EnumLines(); ++i) {
            const CBaseWidget* line = list->GetLineLabel(i).get();
            if (line->GetParent() || !lines.insert(line).second) return "a list's line is not its own";
        }
    } else if (const auto* box = dynamic_cast<const CCheckboxWidget*>(&widget)) {
        if (!OwnParts(*box, {Raw(box->GetImage(0)), Raw(box->GetImage(1))}))
            return "a check box's picture is not its own";
        const CCheckboxWidget::CCheckboxLabel* caption = box->GetLabel().get();
        if (caption && (caption->GetOwner() != box || caption->GetParent() != box->GetParent()))
            return "a check box's caption is not its own";
    } else if (const auto* hint = dynamic_cast<const CFlashHintWidget*>(&widget)) {
        if (!OwnParts(*hint, {Raw(hint->GetBackImage()), Raw(hint->GetFlash()), Raw(hint->GetUpArrow()),
                              Raw(hint->GetDownArrow())}))
            return "a hint's picture, movie or arrow is not its own";
    } else if (const auto* window = dynamic_cast<const CBaseWindow*>(&widget)) {
        if (!OwnParts(*window, {Raw(window->GetBackImage())})) return "a window's background is not its own";
    }
    return nullptr;
}

// The board's own lists (pipeline, stripes, holes, cursor, discard) are held
// to their children as they are read.
const char* GamePartFault(const wv::gui::CBaseWidget& widget) {
    if (const auto* hole = dynamic_cast<const CHole*>(&widget)) {
        if (!OwnParts(*hole, {hole->GetBonus()})) return "a hole's bonus is not its own";
    } else if (const auto* button = dynamic_cast<const CShopButton*>(&widget)) {
        bool own = OwnParts(*button, {Raw(button->GetFrontPicture(0)), Raw(button->GetFrontPicture(1))});
        for (int state = 0; state < CShopButton::kStateCount; ++state)
            own = own && OwnParts(*button, {Raw(button->GetStatePicture(state))});
        if (!own) return "a shop button's picture is not its own";
    } else if (const auto* god = dynamic_cast<const CGodPlace*>(&widget)) {
        if (!OwnParts(*god, {Raw(god->GetSky())})) return "a god's sky is not its own";
    } else if (const auto* scene = dynamic_cast<const CLifeScene*>(&widget)) {
        if (!AllOwnParts(*scene, scene->GetFloors()) || !OwnParts(*scene, {Raw(scene->GetMeltingPiece())}))
            return "a life scene's floor is not its own";
    } else if (const auto* view = dynamic_cast<const CSatisfactionView*>(&widget)) {
        if (!OwnParts(*view, {Raw(view->GetBack()), Raw(view->GetSlider()), Raw(view->GetGlow()), Raw(view->GetBlue()),
                              Raw(view->GetRed())}))
            return "a satisfaction meter's picture is not its own";
    }
    return nullptr;
}

// ---- Places: the windows the game makes, and the functions they name

// The classes a list entry may give, as the scripts and the templates make
// them. A window is of its class itself; a part may be of a class derived
// from it (a game saved before the Menu button had a class of its own holds
// a plain button).
struct ListedClass {
    std::type_index type;
    bool (*isKind)(const wv::gui::CBaseWidget&);
};

template <class T>
ListedClass Listed() {
    return {typeid(T), [](const wv::gui::CBaseWidget& widget) { return dynamic_cast<const T*>(&widget) != nullptr; }};
}

const ListedClass* FindListedClass(const std::string& name) {
    static const std::map<std::string, ListedClass> kClasses = {
        {"CLuaWindow", Listed<wv::gui::CLuaWindow>()},
        {"CFlashHintWidget", Listed<wv::gui::CFlashHintWidget>()},
        {"CLabelWidget", Listed<wv::gui::CLabelWidget>()},
        {"CImageWidget", Listed<wv::gui::CImageWidget>()},
        {"CButtonWidget", Listed<wv::gui::CButtonWidget>()},
        {"CGame", Listed<CGame>()},
        {"CMainMenu", Listed<CMainMenu>()},
        {"CMenuButton", Listed<CMenuButton>()},
        {"CStripeArea", Listed<CStripeArea>()},
        {"CPipeline", Listed<CPipeline>()},
        {"CCursor", Listed<CCursor>()},
        {"CDiscard", Listed<CDiscard>()},
        {"CShopButton", Listed<CShopButton>()},
        {"CGodPlace", Listed<CGodPlace>()},
        {"CLifeScene", Listed<CLifeScene>()},
        {"CSatisfactionView", Listed<CSatisfactionView>()},
    };
    const auto found = kClasses.find(name);
    return found == kClasses.end() ? nullptr : &found->second;
}

bool IsOfClass(const wv::gui::CBaseWidget& widget, const std::string& name) {
    const ListedClass* listed = FindListedClass(name);
    return listed && listed->type == std::type_index(typeid(widget));
}

bool IsOfKind(const wv::gui::CBaseWidget& widget, const std::string& name) {
    const ListedClass* listed = FindListedClass(name);
    return listed && listed->isKind(widget);
}

const char* HandlerFault(const wv::gui::CLuaWindow& window, const wv::lua::SavedWindow& entry,
                         const wv::lua::CLua* game) {
    const bool names = !window.GetUpdateHandler().empty() || !window.GetKeyHandler().empty() ||
                       !window.GetGenericHandler().empty() || !window.GetHandlers().empty();
    if (names && window.GetLuaMachine() && window.GetLuaMachine() != game)
        return "a window calls its functions on another Lua machine than the game's";
    auto as = [](const std::string& named, const std::string& listed) { return named.empty() || named == listed; };
    if (!as(window.GetUpdateHandler(), entry.update) || !as(window.GetKeyHandler(), entry.key) ||
        !as(window.GetGenericHandler(), entry.generic))
        return "a window names a function the scripts do not list for it in that role";
    for (const auto& [action, handlers] : window.GetHandlers()) {
        const auto listed = entry.actions.find(action);
        for (const auto& handler : handlers)
            if (!handler.function.empty() && (listed == entry.actions.end() || !listed->second.count(handler.function)))
                return "a window names a function the scripts do not list for it in that role";
    }
    return nullptr;
}

// The held children of `holder` (those it is removing go before anything
// runs): the Lua windows among them must be listed in `place` (none when
// null), once each, of their class, naming what their entry lists; the root
// holds nothing else. Their children are walked in the same way.
const char* PlaceFault(const wv::gui::CWidgetComposition& holder, const std::vector<wv::lua::SavedWindow>* place,
                       bool isRoot, const wv::lua::CLua* game) {
    std::set<std::string> ids;
    for (const auto& child : holder.GetChildren()) {
        if (Removing(holder, child.get())) continue;
        const auto* window = dynamic_cast<const wv::gui::CLuaWindow*>(child.get());
        const wv::lua::SavedWindow* entry = nullptr;
        if (window) {
            if (place)
                for (const wv::lua::SavedWindow& listed : *place)
                    if (listed.id == window->GetId()) entry = &listed;
            if (!entry || !IsOfClass(*window, entry->className))
                return isRoot ? "the root holds a window the scripts do not list there"
                              : "a window stands where the scripts list none";
            if (!ids.insert(window->GetId()).second) return "a window stands twice in one place";
            if (const char* fault = HandlerFault(*window, *entry, game)) return fault;
        } else if (isRoot) {
            return "the root holds a widget that is not one of the game's windows";
        }
        if (const auto* composition = dynamic_cast<const wv::gui::CWidgetComposition*>(child.get()))
            if (const char* fault = PlaceFault(*composition, entry ? &entry->windows : nullptr, false, game))
                return fault;
    }
    return nullptr;
}

// After the parent links were checked: a state whose link names the root is
// held there and not being removed. The game never disables or hides the
// root: one that is would take no input or draw nothing.
const char* StateFault(const SavedGame& game) {
    if (!game.root->IsEnabled() || !game.root->IsVisible()) return "the root is disabled or hidden";
    if (!game.state) return "a saved game holds no current screen";
    if (game.state->GetParent() != game.root.get()) return "the current screen is not one of the root's windows";
    return nullptr;
}

// The Lua functions of the particles, each held to its role.
const char* ParticleFunctionFault(const wv::gui::CParticleWidget& widget, const wv::lua::SavedGameList& list,
                                  const wv::lua::CLua* game) {
    auto fault = [&](const wv::graphics::CLuaMachineRef& machine, const std::string& function,
                     const std::set<std::string>& listed) -> const char* {
        if (function.empty()) return nullptr;
        if (machine.Get() && machine.Get() != game) return "a particle calls a function on another Lua machine";
        return listed.count(function) ? nullptr : "a particle names a function the scripts do not list for it";
    };
    std::vector<const wv::graphics::CParticleNode*> walk;
    std::set<const wv::graphics::CParticleNode*> seen;
    for (const auto& node : widget.GetParticleNodes()) walk.push_back(node.get());
    while (!walk.empty()) {
        const wv::graphics::CParticleNode* node = walk.back();
        walk.pop_back();
        if (!seen.insert(node).second) continue;
        for (const auto& action : node->GetActions())
            if (const auto* call = dynamic_cast<const wv::graphics::CLuaAction*>(action.get()))
                if (const char* found = fault(call->machine, call->function, list.particleActions)) return found;
        if (const auto* emitter = dynamic_cast<const wv::graphics::CLuaEmitter*>(node->GetEmitter().get()))
            if (const char* found = fault(emitter->machine, emitter->function, list.particleEmitters)) return found;
        if (const auto* emitter = dynamic_cast<const wv::graphics::CLuaParamStringEmitter*>(node->GetEmitter().get()))
            if (const char* found = fault(emitter->machine, emitter->function, list.particleEmitters)) return found;
        for (const auto& child : node->GetChildren()) walk.push_back(child.get());
    }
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

// ---- The way out
//
// Once the tree is whole and only what stays in it is left, the screen the
// file shows must be one the player can leave, as every screen the game
// itself makes is:
//  - the current screen is shown; it stands paused once for each window of
//    the root that pauses it (the pause screen, the shop), and is disabled
//    only under one of them;
//  - each listed window holds its listed parts (those the scripts take up
//    when the game is read back) as its own children, each of its class, the
//    first of its id; and each button listed as an exit (the Menu button) is
//    shown, usable, on the screen and calls its function;
//  - a dialog's shade shows only where its dialog stands: alone it would
//    lie over the screen and take every press;
//  - a well among those parts is in play: not stopped (the game is not
//    saved once it is over), moving only with stripes, and standing still
//    only for as long as an amulet stills it, unless a window listed as
//    stilling it stands (the life scene, and the shop, which after a level
//    starts the next one and sets the well going; the scripts set going a
//    still that no such window will end). Otherwise no stripe would ever
//    come again, and the level could be neither won nor lost;
//  - Escape reaches a way out: the keys go down the root's windows from the
//    top, to the first modal one; the first that takes them must have its
//    key handler on the game's machine. Escape closes a window over the
//    screen (with its shade) and lets the screen go on, until it reaches the
//    screen, which must then stand unpaused with its own key handler.

// The game's screen, 800 x 600: a button that leads out lies on it.
const Brisk::FRect kScreen(0.0f, 0.0f, float(CApplication::kScreenWidth), float(CApplication::kScreenHeight));
// An exit takes presses at most this long (ms) after it shows: a longer wait
// is one no player sits out.
constexpr float kExitPressDelayMs = 1000.0f;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool NamesKeyHandler(const wv::gui::CLuaWindow& window, const wv::lua::SavedWindow& entry,
                     const wv::lua::CLua* game) {
    return !entry.key.empty() && window.GetKeyHandler() == entry.key && game && window.GetLuaMachine() == game;
}

// The first of the window's own children of that id, as the scripts find it.
std::shared_ptr<wv::gui::CBaseWidget> OwnChild(const wv::gui::CWidgetComposition& window, const std::string& id) {
    const auto found = window.FindWidget(id);
    return found && found->GetParent() == &window ? found : nullptr;
}

// Where `widget` lies on the screen: its place below the root, which the
// game puts at the screen's corner.
Brisk::FRect OnScreen(const wv::gui::CBaseWidget& widget, const wv::gui::CBaseWidget& root) {
    const Brisk::BriskVector2 at = widget.GetAbsPos(), corner = root.GetAbsPos();
    const Brisk::FRect r = widget.GetRect();
    return Brisk::FRect(at.x - corner.x, at.y - corner.y, r.width, r.height);
}

std::string ExitFault(const wv::gui::CLuaWindow& window, const std::string& id, const std::string& function,
                      const wv::gui::CBaseWidget& root, const wv::lua::CLua* game) {
    const std::string what = "the window " + Quoted(window.GetId()) + "'s exit " + Quoted(id);
    const auto* button = dynamic_cast<const wv::gui::CButtonWidget*>(OwnChild(window, id).get());
    if (!button) return what + " is not a button of its own";
    const Brisk::FRect r = OnScreen(*button, root);
    const bool onScreen = r.x >= kScreen.x && r.y >= kScreen.y && r.x + r.width <= kScreen.x + kScreen.width &&
                          r.y + r.height <= kScreen.y + kScreen.height && r.width > 0.0f && r.height > 0.0f;
    if (!button->IsVisible() || !onScreen) return what + " is hidden or off the screen";
    const auto* menu = dynamic_cast<const CMenuButton*>(button);
    // A window disabled under one that pauses it disables its widgets with
    // it, and enables them all again when it goes on.
    const bool disabled = !button->IsEnabled() && window.IsEnabled();
    if (disabled || button->GetState() == wv::gui::CButtonWidget::disabled ||
        (menu && !(menu->GetPressDelay() <= kExitPressDelayMs)))
        return what + " takes no presses";
    bool calls = false;
    const auto pressed = window.GetHandlers().find("pressed");
    if (pressed != window.GetHandlers().end())
        for (const auto& handler : pressed->second) calls = calls || (handler.widgetId == id && handler.function == function);
    if (!calls || !game || window.GetLuaMachine() != game) return what + " does not call " + function;
    return std::string();
}

// The longest the well's stripes stand still without a window that sets them
// going (ms): the ankh stills them for eight seconds after a ramp of less
// than half a second; the rest is room for content that tunes them.
constexpr float kLongestStill = 60000.0f;

// Each shade of a window listed in `place` shows in `holder` only beside its
// own window. (A hidden one takes no input, and the dialog's next shade is
// made anew.)
std::string ShadeFault(const wv::gui::CWidgetComposition& holder, const std::vector<wv::lua::SavedWindow>& place) {
    auto holds = [&](const std::string& id, bool shown) {
        for (const auto& child : holder.GetChildren())
            if (child->GetId() == id && (!shown || child->IsVisible())) return true;
        return false;
    };
    for (const wv::lua::SavedWindow& entry : place)
        if (!entry.shade.empty() && holds(entry.shade, true) && !holds(entry.id, false))
            return "the shade " + Quoted(entry.shade) + " shows without its window " + Quoted(entry.id);
    return std::string();
}

// Whether a window listed as stilling the well stands in `holder` or in a
// listed window below it.
bool StandsStilling(const wv::gui::CWidgetComposition& holder, const std::vector<wv::lua::SavedWindow>& place) {
    for (const auto& child : holder.GetChildren()) {
        const wv::lua::SavedWindow* entry = nullptr;
        for (const wv::lua::SavedWindow& listed : place)
            if (listed.id == child->GetId()) entry = &listed;
        if (!entry) continue;
        if (entry->stills) return true;
        const auto* window = dynamic_cast<const wv::gui::CWidgetComposition*>(child.get());
        if (window && StandsStilling(*window, entry->windows)) return true;
    }
    return false;
}

// The well of `window` is in play; see above. `stilled` tells whether a
// window that stills it stands.
std::string StripeAreaFault(const CStripeArea& area, const wv::gui::CLuaWindow& window, bool stilled) {
    const std::string what = "the window " + Quoted(window.GetId()) + "'s well " + Quoted(area.GetId());
    const int state = area.GetState();
    if (state == CStripeArea::kLeaving || state == CStripeArea::kIdle) return what + " stands stopped";
    if (state == CStripeArea::kPlaying) return std::string();
    // Deploying and a pause run on with the stripes' motion, which needs a stripe.
    if (area.EnumStripes() == 0 && state == CStripeArea::kDeploying) return what + " deploys no stripe";
    if (state != CStripeArea::kPaused || stilled) return std::string();
    if (area.EnumStripes() == 0) return what + " stands still with no stripe";
    if (!(area.GetPauseLeft() <= kLongestStill))
        return what + " stands still for " + std::to_string(static_cast<long long>(area.GetPauseLeft())) +
               " ms more, with no window over it that sets it going";
    return std::string();
}

// The listed windows held by `holder` and below: their parts and exits.
// `stilled` tells whether a window that stills the well stands.
std::string PartsFault(const wv::gui::CWidgetComposition& holder, const std::vector<wv::lua::SavedWindow>& place,
                       const wv::gui::CBaseWidget& root, const wv::lua::CLua* game, bool stilled) {
    if (std::string fault = ShadeFault(holder, place); !fault.empty()) return fault;
    for (const auto& child : holder.GetChildren()) {
        const auto* window = dynamic_cast<const wv::gui::CLuaWindow*>(child.get());
        const wv::lua::SavedWindow* entry = nullptr;
        for (const wv::lua::SavedWindow& listed : place)
            if (window && listed.id == window->GetId()) entry = &listed;
        if (!entry) continue;
        for (const auto& [id, className] : entry->parts) {
            const auto part = OwnChild(*window, id);
            if (!part || !IsOfKind(*part, className))
                return "the window " + Quoted(window->GetId()) + " has no " + Quoted(id) + " of class " + className +
                       " of its own";
            if (const auto* area = dynamic_cast<const CStripeArea*>(part.get())) {
                const std::string fault = StripeAreaFault(*area, *window, stilled);
                if (!fault.empty()) return fault;
            }
        }
        for (const auto& [id, function] : entry->exits) {
            const std::string fault = ExitFault(*window, id, function, root, game);
            if (!fault.empty()) return fault;
        }
        const std::string fault = PartsFault(*window, entry->windows, root, game, stilled);
        if (!fault.empty()) return fault;
    }
    return std::string();
}

// What Escape meets, pressed again and again; see above.
std::string EscapeFault(const SavedGame& game, const wv::lua::SavedGameList& list, const wv::lua::CLua* machine) {
    std::vector<std::shared_ptr<wv::gui::CBaseWidget>> standing(game.root->GetChildren().begin(),
                                                              game.root->GetChildren().end());
    int pauses = game.state->GetPauseCounter();
    while (true) {
        std::shared_ptr<wv::gui::CBaseWidget> first;
        for (const auto& child : standing) {
            // The screen comes back to life once nothing pauses it any more.
            const bool takesInput =
                child == game.state ? pauses == 0 || game.state->IsEnabled() : child->IsEnabled() && child->IsVisible();
            if (!takesInput) continue;
            const auto* window = dynamic_cast<const wv::gui::CLuaWindow*>(child.get());
            const wv::lua::SavedWindow* entry = window ? list.Find(window->GetId()) : nullptr;
            if (child->IsModal() || (entry && NamesKeyHandler(*window, *entry, machine))) {
                first = child;
                break;
            }
        }
        if (!first) return "Escape reaches no window over the screen";
        const auto* window = dynamic_cast<const wv::gui::CLuaWindow*>(first.get());
        const wv::lua::SavedWindow* entry = window ? list.Find(window->GetId()) : nullptr;
        if (!entry || !NamesKeyHandler(*window, *entry, machine))
            return "the window " + Quoted(first->GetId()) + " takes the keys over the screen without its key handler";
        if (first == game.state)
            return pauses == 0 ? std::string() : "Escape reaches the screen while it stands paused";
        if (entry->pauses) --pauses;
        standing.erase(std::remove_if(standing.begin(), standing.end(),
                                      [&](const std::shared_ptr<wv::gui::CBaseWidget>& child) {
                                          return child == first || (!entry->shade.empty() && child->GetId() == entry->shade);
                                      }),
                       standing.end());
    }
}

// The first way-out rule the tidied saved game breaks; empty when it keeps them all.
std::string WayOutFault(const SavedGame& game, const wv::lua::SavedGameList& list, const wv::lua::CLua* machine) {
    CAppState& screen = *game.state;
    if (!screen.IsVisible()) return "the current screen is hidden";
    int pausing = 0;
    for (const auto& child : game.root->GetChildren()) {
        const wv::lua::SavedWindow* entry = list.Find(child->GetId());
        if (entry && entry->pauses && child != game.state) ++pausing;
    }
    if (screen.GetPauseCounter() != pausing)
        return "the current screen's pause count is " + std::to_string(screen.GetPauseCounter()) + " with " +
               std::to_string(pausing) + " windows over it that pause it";
    if (!screen.IsEnabled() && pausing == 0) return "the current screen is disabled with no window over it that pauses it";
    std::string fault =
        PartsFault(*game.root, list.windows, *game.root, machine, StandsStilling(*game.root, list.windows));
    if (fault.empty()) fault = EscapeFault(game, list, machine);
    return fault;
}

// The first rule the saved game breaks; null when it keeps them all.
const char* LinkFault(const std::vector<wv::gui::CBaseWidget*>& widgets, const SavedGame& game,
                      const wv::lua::SavedGameList& list, const wv::lua::CLua* machine) {
    const WidgetSet read(widgets.begin(), widgets.end());
    if (const char* fault = HoldingFault(widgets)) return fault;
    std::set<const wv::gui::CBaseWidget*> lines;
    for (const wv::gui::CBaseWidget* widget : widgets) {
        const char* fault = ParentFault(*widget, read);
        if (!fault) fault = CheckboxCaptionFault(*widget, read);
        if (!fault) fault = FrameworkPartFault(*widget, lines);
        if (!fault) fault = GamePartFault(*widget);
        if (const auto* holder = dynamic_cast<const wv::gui::CWidgetComposition*>(widget); holder && !fault)
            fault = ChildListFault(*holder);
        if (fault) return fault;
    }
    if (const char* fault = StateFault(game)) return fault;
    if (const char* fault = PlaceFault(*game.root, &list.windows, true, machine)) return fault;
    for (const wv::gui::CBaseWidget* widget : widgets)
        if (const auto* particles = dynamic_cast<const wv::gui::CParticleWidget*>(widget))
            if (const char* fault = ParticleFunctionFault(*particles, list, machine)) return fault;
    return nullptr;
}

// Checks the links of every widget the reader read. A refusal first lets
// every composition's children and every particle node's children go (kept
// alive until all are cleared), so that widgets or particles that hold each
// other do not keep themselves alive.
void RequireLinks(const std::vector<wv::gui::CBaseWidget*>& widgets, const SavedGame& game,
                  const wv::lua::SavedGameList& list, const wv::lua::CLua* machine) {
    const char* fault = LinkFault(widgets, game, list, machine);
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
    // The budget follows the objects from the first one read.
    Brisk::saved::Budget& budget = Brisk::saved::BudgetOf(ar);
    ar >> game.archiveFlag >> game.root >> game.state;
    Brisk::RequireArchive(game.root != nullptr, "a saved game holds no root agent");
    Brisk::RequireArchive(!ar.HasUnownedObjects(), "a saved game holds widgets outside its tree");
    const std::vector<wv::gui::CBaseWidget*>& widgets = wv::gui::WidgetsRead(ar);
    wv::lua::CLua* machine = wv::lua::CLua::Find(CApplication::kLuaMachineId);
    const wv::lua::SavedGameList list = wv::lua::ReadSavedGameList(machine);
    for (const std::string& problem : list.problems)
        std::fprintf(stderr, "The scripts' list of what a saved game may hold: %s.\n", problem.c_str());
    RequireLinks(widgets, game, list, machine);
    RequireTree(*game.root);
    // What was being removed when the game was saved goes now, as the next
    // update would let it go: no script finds it, nothing of it runs, and it
    // is charged for nothing but the pictures reading made.
    std::vector<wv::gui::CWidgetComposition::WidgetPtr> letGo;
    for (wv::gui::CBaseWidget* widget : widgets) {
        if (auto* holder = dynamic_cast<wv::gui::CWidgetComposition*>(widget)) {
            letGo.insert(letGo.end(), holder->GetPendingRemovals().begin(), holder->GetPendingRemovals().end());
            holder->Tidy();
        }
    }
    SettleSavedGameBudget(budget, game, letGo);
    const std::string fault = WayOutFault(game, list, machine);
    if (!fault.empty()) throw Brisk::ArchiveDamaged(fault);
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
