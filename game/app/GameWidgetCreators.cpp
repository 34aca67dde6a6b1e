#include "game/app/GameWidgetCreators.h"

#include <mutex>

#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/widgets/StandardWidgetCreators.h"

namespace k7 {

void RegisterGameWidgetCreators() {
    // One line per board or progress widget, as each class lands:
    //     wv::gui::RegisterWidgetCreator(wv::gui::CreateWidgetFromTemplate<CStripeArea>, "stripe_area");
}

void RegisterWidgetKeywords() {
    static std::once_flag once;
    std::call_once(once, [] {
        wv::gui::RegisterStandardWidgetCreators();
        RegisterGameWidgetCreators();
    });
}

}  // namespace k7
