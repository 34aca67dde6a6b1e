#pragma once
// What of the banner across the well shows in a frame: its text (the
// label, or the level's text that the celebration's particle shows in its
// place) and its band, each with the alpha it is drawn with.
#include <algorithm>
#include <memory>
#include <string>

#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"

namespace gametest {

struct BannerLook {
    int textAlpha = 0;  // 0: no text shows
    int bandAlpha = 0;  // 0: no band shows
    std::string Text() const {
        return "text alpha " + std::to_string(textAlpha) + ", band alpha " + std::to_string(bandAlpha);
    }
};

inline BannerLook LookAtBanner(const wv::gui::CWidgetComposition& game) {
    BannerLook look;
    auto label = std::dynamic_pointer_cast<wv::gui::CLabelWidget>(game.FindWidget("banner"));
    if (label && label->IsVisible() && !label->GetText().empty()) look.textAlpha = label->GetColor().alpha;
    auto celebration = std::dynamic_pointer_cast<wv::gui::CParticleWidget>(game.FindWidget("level_particles"));
    if (celebration && celebration->IsVisible())
        for (const auto& node : celebration->GetParticleNodes())
            if (std::dynamic_pointer_cast<wv::graphics::CTextParticleNode>(node) && !node->IsDead())
                look.textAlpha = std::max(look.textAlpha, node->GetColor().alpha);
    auto band = std::dynamic_pointer_cast<wv::gui::CImageWidget>(game.FindWidget("banner_back"));
    if (band && band->IsVisible()) look.bandAlpha = band->GetImage().GetColor().alpha;
    return look;
}

}  // namespace gametest
