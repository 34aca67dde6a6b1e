#pragma once
// The template keywords of the board's conveyor widgets: "pipeline",
// "cursor" and "discard", in the order the game registers them (right after
// the stripe area's keyword).
#include <vector>

#include "framework/gui/widgets/StandardWidgetCreators.h"

namespace k7 {

// The three keywords and their creators, in registration order.
const std::vector<wv::gui::StandardWidgetKeyword>& GetConveyorWidgetKeywords();
// Registers them with the process-wide widget factory, once at start-up; a
// second call throws on the first keyword.
void RegisterConveyorWidgetCreators();

}  // namespace k7
