#pragma once
// The keywords by which widget templates place the game's own board and
// progress widgets and its menu button, registered with the framework's process-wide widget
// factory at start-up, after the framework's standard keywords.
#include <vector>

#include "framework/gui/widgets/StandardWidgetCreators.h"

namespace k7 {

// The game's keywords and their creators, in registration order.
const std::vector<wv::gui::StandardWidgetKeyword>& GetGameWidgetKeywords();

// Registers the game's keywords; a second call throws on the first keyword,
// as the factory refuses a keyword registered twice.
void RegisterGameWidgetCreators();

// The framework's standard keywords, then the game's, once per process: the
// factory outlives an application, so a later application of the same
// process (a test) finds them registered already.
void RegisterWidgetKeywords();

}  // namespace k7
