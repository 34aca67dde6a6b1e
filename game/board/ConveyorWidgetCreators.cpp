/*
 * Maps the conveyor keywords to template creators and registers each one with the widget factory,
 * in the list's order.
 */
#include "game/board/ConveyorWidgetCreators.h"

#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"

namespace k7 {

const std::vector<wv::gui::StandardWidgetKeyword>& GetConveyorWidgetKeywords() {
    // Built once on first call; the same vector is returned after that.
    static const std::vector<wv::gui::StandardWidgetKeyword> keywords = {
        {"pipeline", wv::gui::CreateWidgetFromTemplate<CPipeline>},
        {"cursor", wv::gui::CreateWidgetFromTemplate<CCursor>},
        {"discard", wv::gui::CreateWidgetFromTemplate<CDiscard>},
    };
    return keywords;
}

void RegisterConveyorWidgetCreators() {
    for (const wv::gui::StandardWidgetKeyword& entry : GetConveyorWidgetKeywords()) {
        wv::gui::RegisterWidgetCreator(entry.creator, entry.keyword);
    }
}

}  // namespace k7
