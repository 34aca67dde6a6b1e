// Archive layout of the game's screen states, layer widget and menu button, and the
// saved game as a whole.
// To add a field later: raise the class's version (BOOST_CLASS_VERSION in
// AppArchive.h; players and profiles in game/core/CoreArchive.h) to
// N and serialize the field only `if (version >= N)`, keeping its default
// for older files.
#include "game/app/AppArchive.h"

#include <algorithm>
#include <functional>
#include <set>

// The container headers of this Boost lack this include of their own.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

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

}  // namespace

void ReadSavedGame(Brisk::ArchiveReader& ar, SavedGame& game) {
    ar >> game.archiveFlag >> game.root >> game.state;
    Brisk::RequireArchive(game.root != nullptr, "a saved game holds no root agent");
    Brisk::RequireArchive(!ar.HasUnownedObjects(), "a saved game holds widgets outside its tree");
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
