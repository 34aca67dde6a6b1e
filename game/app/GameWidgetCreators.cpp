#include "game/app/GameWidgetCreators.h"

#include <mutex>

#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/widgets/StandardWidgetCreators.h"
#include "game/board/CStripeArea.h"
#include "game/board/ConveyorWidgetCreators.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"

namespace k7 {

void RegisterGameWidgetCreators() {
    RegisterStripeAreaCreator(wv::gui::CWidgetFactory::Instance());  // "stripe_area"
    RegisterConveyorWidgetCreators();                                 // "pipeline", "cursor", "discard"
    // The progress widgets follow in this order as they land: "amulet_place",
    // "satisfaction_view", "god_place", "life_scene", "shop_button", "god_glow".
    wv::gui::RegisterWidgetCreator(wv::gui::CreateWidgetFromTemplate<CSatisfactionView>, "satisfaction_view");
    wv::gui::RegisterWidgetCreator(wv::gui::CreateWidgetFromTemplate<CLifeScene>, "life_scene");
}

void RegisterWidgetKeywords() {
    static std::once_flag once;
    std::call_once(once, [] {
        wv::gui::RegisterStandardWidgetCreators();
        RegisterGameWidgetCreators();
    });
}

}  // namespace k7
