#include "game/app/GameWidgetCreators.h"

#include <mutex>

#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/widgets/StandardWidgetCreators.h"
#include "game/board/CStripeArea.h"
#include "game/board/ConveyorWidgetCreators.h"

namespace k7 {

void RegisterGameWidgetCreators() {
    // The game's keywords in their order; the progress widgets (shop button,
    // amulet place, god places, scenes) follow the conveyor's as they land.
    RegisterStripeAreaCreator(wv::gui::CWidgetFactory::Instance());
    RegisterConveyorWidgetCreators();
}

void RegisterWidgetKeywords() {
    static std::once_flag once;
    std::call_once(once, [] {
        wv::gui::RegisterStandardWidgetCreators();
        RegisterGameWidgetCreators();
    });
}

}  // namespace k7
