/*
 * Builds, for a saved game just read, one map from each widget's whole-object address to its fate
 * and its holder's address, and hands it to the budget in a single Settle call. The tree below the
 * root is walked breadth-first, so every holder is decided before what it holds. Board parts owned
 * by stripe areas, pipelines, cursors and discards pass, as do widgets that pass by their own
 * kind, and passing spreads down to held widgets. Widgets the tidying let go that are not in the
 * tree are then added as dropped, each with its subtree.
 */
#include "game/app/SavedGameBudgetPlaces.h"

#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/base/SavedGameBudget.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/widgets/CFlashHintWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "game/app/AppArchive.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"

namespace k7 {

namespace {

using Brisk::saved::Budget;
using BudgetPlaces = std::unordered_map<const void*, Budget::Place>;
using wv::gui::CBaseWidget;

// Casting to const void* gives the address of the most derived object, so a widget reached through
// different base pointers yields one key; a null holder (the root's) stays null.
const void* WholeOf(const CBaseWidget* widget) { return widget ? dynamic_cast<const void*>(widget) : nullptr; }

// The widgets of the tree below `root` (itself first), each with its holder.
std::vector<std::pair<const CBaseWidget*, const CBaseWidget*>> TreeBelow(const CBaseWidget& root) {
    std::vector<std::pair<const CBaseWidget*, const CBaseWidget*>> tree{{&root, nullptr}};
    // Indexing rather than iterators, because emplace_back may reallocate while children are
    // appended behind their holder.
    for (size_t i = 0; i < tree.size(); ++i)
        if (const auto* holder = dynamic_cast<const wv::gui::CWidgetComposition*>(tree[i].first))
            for (const auto& child : holder->GetChildren()) tree.emplace_back(child.get(), holder);
    return tree;
}

// The board's own things that play brings and takes away.
std::unordered_set<const CBaseWidget*> BoardsOwn(
    const std::vector<std::pair<const CBaseWidget*, const CBaseWidget*>>& tree) {
    std::unordered_set<const CBaseWidget*> own;
    for (const auto& [widget, holder] : tree) {
        if (const auto* area = dynamic_cast<const CStripeArea*>(widget)) {
            for (const auto& stripe : area->GetStripes()) own.insert(stripe.get());
        } else if (const auto* pipeline = dynamic_cast<const CPipeline*>(widget)) {
            for (const auto& shape : pipeline->GetShapes()) own.insert(shape.get());
        } else if (const auto* cursor = dynamic_cast<const CCursor*>(widget)) {
            own.insert(cursor->GetShape().get());
        } else if (const auto* discard = dynamic_cast<const CDiscard*>(widget)) {
            own.insert(discard->GetDiscardedShape().get());
        }
    }
    // A cursor or discard without a shape inserts null; removing it keeps null from counting as
    // owned.
    own.erase(nullptr);
    return own;
}

// Whether `widget` passes in play wherever it sits, by what it is.
bool PassesByItself(const CBaseWidget& widget) {
    // An exact type match: a subclass of CLuaWindow does not pass by this rule, while any subclass
    // of CFlashHintWidget does.
    if (typeid(widget) == typeid(wv::gui::CLuaWindow)) return true;
    if (dynamic_cast<const wv::gui::CFlashHintWidget*>(&widget)) return true;
    if (const auto* particles = dynamic_cast<const wv::gui::CParticleWidget*>(&widget)) return particles->DiesSoon();
    return false;
}

}  // namespace

void SettleSavedGameBudget(Budget& budget, const SavedGame& game,
                           const std::vector<std::shared_ptr<CBaseWidget>>& letGo) {
    BudgetPlaces places;
    if (game.root) {
        const auto tree = TreeBelow(*game.root);
        const std::unordered_set<const CBaseWidget*> own = BoardsOwn(tree);
        // Holders come before what they hold: a widget passes when it or a
        // holder passes, except a stripe, which passes only as the area's.
        std::unordered_map<const CBaseWidget*, bool> passes;
        for (const auto& [widget, holder] : tree) {
            // passes[holder] is already set here, since holders are placed before their children.
            bool passing = PassesByItself(*widget) || own.count(widget) || (holder && passes[holder]);
            // A stripe under a passing window stays unless a stripe area owns it.
            if (dynamic_cast<const CStripe*>(widget) && !own.count(widget)) passing = false;
            passes[widget] = passing;
            places.emplace(WholeOf(widget),
                           Budget::Place{passing ? Budget::Fate::kPasses : Budget::Fate::kStays, WholeOf(holder)});
        }
    }
    for (const auto& gone : letGo) {
        // A let-go widget already placed from the tree keeps that fate; null entries are skipped.
        if (!gone || places.count(WholeOf(gone.get()))) continue;
        for (const auto& [widget, holder] : TreeBelow(*gone))
            places.emplace(WholeOf(widget), Budget::Place{Budget::Fate::kDropped, WholeOf(holder)});
    }
    budget.Settle(places);
}

}  // namespace k7
