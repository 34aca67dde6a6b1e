#include "game/app/GameWidgetCreators.h"

#include <mutex>

#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/widgets/StandardWidgetCreators.h"
#include "game/board/CStripeArea.h"
#include "game/board/ConveyorWidgetCreators.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"
#include "game/progress/CShopButton.h"

namespace k7 {

void RegisterGameWidgetCreators() {
    RegisterStripeAreaCreator(wv::gui::CWidgetFactory::Instance());  // "stripe_area"
    RegisterConveyorWidgetCreators();                                 // "pipeline", "cursor", "discard"
    // The progress widgets, in this order: "amulet_place", "satisfaction_view",
    // "god_place", "life_scene", "shop_button", "god_glow".
    using wv::gui::CreateWidgetFromTemplate;
    using wv::gui::RegisterWidgetCreator;
    RegisterWidgetCreator(CreateWidgetFromTemplate<CAmuletPlace>, "amulet_place");
    RegisterWidgetCreator(CreateWidgetFromTemplate<CSatisfactionView>, "satisfaction_view");
    RegisterWidgetCreator(CreateWidgetFromTemplate<CGodPlace>, "god_place");
    RegisterWidgetCreator(CreateWidgetFromTemplate<CLifeScene>, "life_scene");
    RegisterWidgetCreator(CreateWidgetFromTemplate<CShopButton>, "shop_button");
    RegisterWidgetCreator(CreateWidgetFromTemplate<CGlowGodWidget>, "god_glow");
}

void RegisterWidgetKeywords() {
    static std::once_flag once;
    std::call_once(once, [] {
        wv::gui::RegisterStandardWidgetCreators();
        RegisterGameWidgetCreators();
    });
}

}  // namespace k7
