/*
 * Builds the table that maps template keywords to the creators of the game's widgets, registers it
 * with the framework's factory, and guards the combined registration so that it runs once per
 * process.
 */
#include "game/app/GameWidgetCreators.h"

#include <mutex>

#include "game/app/CMenuButton.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/board/CStripeArea.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"
#include "game/progress/CShopButton.h"

namespace k7 {

const std::vector<wv::gui::StandardWidgetKeyword>& GetGameWidgetKeywords() {
    using wv::gui::CreateWidgetFromTemplate;
    // Function-local static: the table is built on the first call, and the same reference is
    // returned afterwards.
    static const std::vector<wv::gui::StandardWidgetKeyword> keywords = {
        // The board.
        {"stripe_area", CreateWidgetFromTemplate<CStripeArea>},
        {"pipeline", CreateWidgetFromTemplate<CPipeline>},
        {"cursor", CreateWidgetFromTemplate<CCursor>},
        {"discard", CreateWidgetFromTemplate<CDiscard>},
        // The progress widgets.
        {"amulet_place", CreateWidgetFromTemplate<CAmuletPlace>},
        {"satisfaction_view", CreateWidgetFromTemplate<CSatisfactionView>},
        {"god_place", CreateWidgetFromTemplate<CGodPlace>},
        {"life_scene", CreateWidgetFromTemplate<CLifeScene>},
        {"shop_button", CreateWidgetFromTemplate<CShopButton>},
        {"god_glow", CreateWidgetFromTemplate<CGlowGodWidget>},
        // The buttons of the game's menus, screens and dialogs.
        {"menu_button", CreateWidgetFromTemplate<CMenuButton>},
    };
    return keywords;
}

void RegisterGameWidgetCreators() { wv::gui::RegisterKeywordTable(GetGameWidgetKeywords()); }

void RegisterWidgetKeywords() {
    static std::once_flag once;
    // Standard keywords go in before the game's; if a registration throws, call_once leaves the
    // flag unset, so a later call runs the lambda again.
    std::call_once(once, [] {
        wv::gui::RegisterStandardWidgetCreators();
        RegisterGameWidgetCreators();
    });
}

}  // namespace k7
