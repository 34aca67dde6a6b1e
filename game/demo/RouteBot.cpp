#include "game/demo/RouteBot.h"

#include "engine/app/DeferredMessages.h"
#include "engine/app/WindowProc.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CButtonWidget.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"
#include "game/app/CGame.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/progress/CShopButton.h"
#include "platform/WindowMessages.h"

namespace k7demo {

namespace msg = platform::msg;

namespace {

// Updates between two actions of the hand (a quick player), and before a
// button that has just shown is pressed.
constexpr int kActionGap = 15;
constexpr int kSettle = 40;
// Decisions a carried shape waits for a hole in sight before it is discarded.
constexpr int kCarryPatience = 20;

using WidgetPtr = std::shared_ptr<wv::gui::CBaseWidget>;

WidgetPtr FindIn(const WidgetPtr& where, const std::string& id) {
    auto composition = std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(where);
    return composition ? composition->FindWidget(id) : nullptr;
}

// The widget `id` of the screen shown, else of the windows over it; "a/b" is
// the widget b inside a.
WidgetPtr Find(k7::CApplication& app, const std::string& id) {
    const size_t slash = id.find('/');
    if (slash != std::string::npos) return FindIn(Find(app, id.substr(0, slash)), id.substr(slash + 1));
    if (const auto& state = app.GetCurrentState())
        if (WidgetPtr found = state->FindWidget(id)) return found;
    return app.GetRootAgent() ? app.GetRootAgent()->FindWidget(id) : nullptr;
}

// Shown on the screen: the widget and every window it lies in.
bool Shown(const wv::gui::CBaseWidget* w) {
    for (; w; w = w->GetParent())
        if (!w->IsVisible()) return false;
    return true;
}

// Shown and taking presses: a disabled or already bought button does not.
bool Usable(const WidgetPtr& w) {
    if (!w || !Shown(w.get()) || !w->IsEnabled()) return false;
    if (auto button = std::dynamic_pointer_cast<wv::gui::CButtonWidget>(w))
        return button->GetState() != wv::gui::CButtonWidget::disabled;
    if (auto item = std::dynamic_pointer_cast<k7::CShopButton>(w))
        return item->GetState() != k7::CShopButton::kDisabled && item->GetState() != k7::CShopButton::kBought;
    return true;
}

// The buttons "<prefix>0", "<prefix>1", ... inside `where`, to the first missing.
std::vector<WidgetPtr> Numbered(const WidgetPtr& where, const std::string& prefix) {
    std::vector<WidgetPtr> found;
    while (WidgetPtr w = FindIn(where, prefix + std::to_string(found.size()))) found.push_back(w);
    return found;
}

// Whether the widget lies wholly inside `frame` on the screen.
bool Inside(const wv::gui::CBaseWidget& w, const wv::gui::CBaseWidget& frame) {
    const Brisk::BriskVector2 p = w.GetAbsPos(), f = frame.GetAbsPos();
    const Brisk::FRect r = w.GetRect(), fr = frame.GetRect();
    return p.x >= f.x && p.y >= f.y && p.x + r.width <= f.x + fr.width && p.y + r.height <= f.y + fr.height;
}

void Centre(const wv::gui::CBaseWidget& w, int& x, int& y) {
    const Brisk::BriskVector2 p = w.GetAbsPos();
    const Brisk::FRect r = w.GetRect();
    x = int(p.x + r.width / 2);
    y = int(p.y + r.height / 2);
}

}  // namespace

std::vector<RouteBot::Step> RouteBot::ShippedRoute() {
    return {
        WaitFor("main_menu"),
        // A new player, made current: the menu names it.
        Press("profiles"),
        WaitFor("profiles_screen"),
        Press("name_edit"),
        TypeText("Demo"),
        Press("create"),
        Press("select"),
        ExpectText("current_name", "Demo"),
        Press("back"),
        WaitFor("main_menu"),
        ExpectText("player_name", "Demo"),
        Press("play"),
        WaitFor("game"),
        PlayUntilLevel(2),      // the life scene and the shop between
        UseAmulet(),
        PlayUntilLevel(3),
        Press("menu"),          // leaving the game saves it
        WaitFor("main_menu"),
        Press("continue"),      // and Continue reads it back
        WaitFor("game"),
        PlayUntilLevel(4),
        IdleUntil("high_score_entry"),  // the well fills: game over, the score is named
        Press("high_score_entry/ok"),   // under the player's name, as it stands
        WaitFor("high_scores_screen"),
        Press("back"),
        WaitFor("main_menu"),
        Press("quit"),
    };
}

RouteBot::RouteBot(std::vector<Step> route, int giveUpAfter) : mRoute(std::move(route)), mGiveUpAfter(giveUpAfter) {}

void RouteBot::Drive(k7::CApplication& app) {
    if (Finished() || !mProblem.empty()) return;
    if (mCooldown > 0) {
        --mCooldown;
        return;
    }
    const Step& step = mRoute[mNext];
    if (DoStep(app, step)) {
        ++mNext;
        mStepUpdates = 0;
        mStarted = false;
        mSettling = nullptr;
        return;
    }
    if (++mStepUpdates > mGiveUpAfter)
        mProblem = "step " + std::to_string(mNext + 1) + " (" + step.id + std::to_string(step.number) +
                   ") did not end within " + std::to_string(mGiveUpAfter) + " updates";
}

bool RouteBot::DoStep(k7::CApplication& app, const Step& step) {
    switch (step.kind) {
    case Kind::WaitFor:
    case Kind::IdleUntil: {
        // A screen counts once it is the one shown (a game being left may
        // still stand in the tree for an update); a window over it once it
        // shows.
        const auto& state = app.GetCurrentState();
        WidgetPtr w = Find(app, step.id);
        if (!w || !Shown(w.get())) return false;
        if (state && (state == w || state->FindWidget(step.id) == w)) return true;
        return !std::dynamic_pointer_cast<k7::CAppState>(w);
    }
    case Kind::Press: {
        WidgetPtr w = Find(app, step.id);
        return Usable(w) && PressSettled(app, w);
    }
    case Kind::PlayUntilLevel: return PlayLevel(app, step.number);
    case Kind::UseAmulet: return UseAmulet(app);
    case Kind::ExpectText: {
        const size_t equals = step.id.find('=');
        auto label = std::dynamic_pointer_cast<wv::gui::CLabelWidget>(Find(app, step.id.substr(0, equals)));
        return label && Shown(label.get()) && label->GetText().find(step.id.substr(equals + 1)) != std::string::npos;
    }
    case Kind::TypeText:
        for (char c : step.id) Send(app, msg::kChar, uint32_t(uint8_t(c)), 1);
        mCooldown = kActionGap;
        return true;
    case Kind::Key:
        Send(app, msg::kKeyDown, uint32_t(step.number), 1);
        Send(app, msg::kKeyUp, uint32_t(step.number), 0xC0000001u);
        mCooldown = kActionGap;
        return true;
    case Kind::Wait:
        if (!mStarted) {
            mStarted = true;
            mCooldown = step.number;
            return false;
        }
        return true;
    }
    return false;
}

bool RouteBot::PressSettled(k7::CApplication& app, const WidgetPtr& w) {
    if (mSettling != w.get()) {
        // Seen for the first time: let it settle, as a player would look first.
        mSettling = w.get();
        mCooldown = kSettle;
        return false;
    }
    mSettling = nullptr;
    int x = 0, y = 0;
    Centre(*w, x, y);
    Click(app, x, y);
    mCooldown = kActionGap;
    return true;
}

// The windows between two levels: the life scene goes on with "continue";
// the shop buys whatever the coins reach, then goes back. True while one of
// them shows.
bool RouteBot::BetweenLevels(k7::CApplication& app) {
    if (WidgetPtr scene = Find(app, "life_scene_screen"); scene && Shown(scene.get())) {
        WidgetPtr go = FindIn(scene, "continue");
        if (Usable(go)) PressSettled(app, go);
        return true;
    }
    WidgetPtr shop = Find(app, "shop_window");
    if (!shop || !Shown(shop.get())) return false;
    for (const WidgetPtr& item : Numbered(shop, "item_"))
        if (Usable(item)) {
            if (PressSettled(app, item)) ++mBought;
            return true;
        }
    WidgetPtr back = FindIn(shop, "back");
    if (Usable(back)) PressSettled(app, back);
    return true;
}

bool RouteBot::UseAmulet(k7::CApplication& app) {
    auto game = std::dynamic_pointer_cast<k7::CGame>(app.GetCurrentState());
    if (!game || BetweenLevels(app)) return false;
    auto area = std::dynamic_pointer_cast<k7::CStripeArea>(game->FindWidget("stripes"));
    if (!area || area->GetState() != k7::CStripeArea::kPlaying) return false;
    const std::vector<WidgetPtr> slots = Numbered(game, "amulet_");
    // The slot pressed last went grey: its amulet is used for this level.
    if (mAmuletPressed >= 0 && size_t(mAmuletPressed) < slots.size() && Shown(slots[size_t(mAmuletPressed)].get()) &&
        !Usable(slots[size_t(mAmuletPressed)])) {
        ++mAmuletsUsed;
        mAmuletPressed = -1;
        return true;
    }
    // Else the next slot that takes a press (an amulet that cannot act now
    // stays usable: the one after it is tried).
    for (size_t i = 0; i < slots.size(); ++i) {
        const size_t slot = (size_t(mAmuletPressed + 1) + i) % slots.size();
        if (!Usable(slots[slot])) continue;
        if (PressSettled(app, slots[slot])) mAmuletPressed = int(slot);
        return false;
    }
    return false;
}

bool RouteBot::PlayLevel(k7::CApplication& app, int level) {
    auto game = std::dynamic_pointer_cast<k7::CGame>(app.GetCurrentState());
    if (!game || BetweenLevels(app)) return false;
    auto area = std::dynamic_pointer_cast<k7::CStripeArea>(game->FindWidget("stripes"));
    auto pipeline = std::dynamic_pointer_cast<k7::CPipeline>(game->FindWidget("pipeline"));
    auto cursor = std::dynamic_pointer_cast<k7::CCursor>(game->FindWidget("cursor"));
    auto discard = std::dynamic_pointer_cast<k7::CDiscard>(game->FindWidget("discard"));
    if (!area || !pipeline || !cursor || area->GetState() != k7::CStripeArea::kPlaying) return false;
    if (game->GetPlayer().GetLevel() >= level) return true;
    mCooldown = kActionGap;

    // A free hole in sight for a shape id, the stripe with the fewest free holes first.
    auto holeFor = [&](int shapeId) -> std::shared_ptr<k7::CHole> {
        std::shared_ptr<k7::CHole> best;
        int bestFree = 1 << 30;
        for (int i = 0; i < area->EnumStripes(); ++i) {
            const k7::CStripe* stripe = area->GetStripe(unsigned(i));
            int free = 0;
            std::shared_ptr<k7::CHole> fit;
            for (const std::shared_ptr<k7::CHole>& h : stripe->GetHoles()) {
                if (!h->Empty()) continue;
                ++free;
                if (!fit && h->GetShapeID() == shapeId && Inside(*h, *area)) fit = h;
            }
            if (fit && free < bestFree) best = fit, bestFree = free;
        }
        return best;
    };

    int x = 0, y = 0;
    if (std::shared_ptr<k7::CShape> carried = cursor->GetShape()) {
        if (std::shared_ptr<k7::CHole> hole = holeFor(carried->GetShapeID())) {
            Centre(*hole, x, y);
            Click(app, x, y);
            ++mInserts;
            mCarriedFor = 0;
        } else if (++mCarriedFor > kCarryPatience && discard && discard->IsReady()) {
            Centre(*discard, x, y);
            Click(app, x, y);
            ++mDiscards;
            mCarriedFor = 0;
        }
        return false;
    }
    for (int s = 0; s < pipeline->EnumShapes(); ++s) {
        std::shared_ptr<k7::CShape> shape = pipeline->GetShape(unsigned(s));
        if (!shape || !Inside(*shape, *pipeline) || !holeFor(shape->GetShapeID())) continue;
        Centre(*shape, x, y);
        Click(app, x, y);
        return false;
    }
    // Nothing fits what is in sight: the first shape, to the door if it must.
    if (pipeline->EnumShapes() > 0 && mCarriedFor++ > kCarryPatience) {
        std::shared_ptr<k7::CShape> shape = pipeline->GetShape(0);
        if (shape && Inside(*shape, *pipeline)) {
            Centre(*shape, x, y);
            Click(app, x, y);
        }
    }
    return false;
}

void RouteBot::Click(k7::CApplication& app, int x, int y) {
    const uint32_t at = platform::PackWords(x, y);
    Send(app, msg::kMouseMove, 0, at);
    Send(app, msg::kLeftButtonDown, platform::kMouseFlagLeft, at);
    Send(app, msg::kLeftButtonUp, 0, at);
}

void RouteBot::Send(k7::CApplication& app, unsigned message, unsigned param1, unsigned param2) {
    app.GetWindowProcedure()->Procedure(Brisk::AppWindow::Main, message, param1, param2);
}

}  // namespace k7demo
