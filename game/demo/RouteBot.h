#pragma once
// The route bot: plays the game the way a player would, along a route of
// steps that name widget ids ("press play", "play until level 3", "press
// menu", "type a name", "wait for main_menu"). After every update it looks
// at the game's widget tree and sends what a player's hand would: pointer
// moves, presses and releases at the widgets' places on the screen, keys and
// typed characters, all through the application's window procedure, so that
// a demo being recorded holds them and nothing else.
//
// Playing a level: a shape of the conveyor whose hole is free and in sight is
// picked up with a press, then pressed into that hole; a shape carried too
// long without a hole goes through the discard door. Between levels the life
// scene's "continue" is pressed, and in the shop that follows every item the
// coins reach is bought before "back".
//
// An id may name a widget inside a window: "shop_window/back".
//
// A screen that is not in the content yet is one more step in the route.
#include <string>
#include <vector>

#include <memory>

namespace k7 {
class CApplication;
}
namespace wv::gui {
class CBaseWidget;
}

namespace k7demo {

class RouteBot {
public:
    enum class Kind {
        Press,            // press and release the button `id` once it shows and is enabled
        WaitFor,          // until the widget `id` shows
        PlayUntilLevel,   // fill holes until level `number` is in play (the scenes and shops between passed)
        UseAmulet,        // in play, press amulet slots of the side panel until one is used (goes grey)
        ExpectText,       // until the label `id` ("id=text") shows a text holding `text`
        IdleUntil,        // touch nothing until the widget `id` shows (a game left to end)
        TypeText,         // type `id` as characters
        Key,              // press and release the virtual key `number`
        Wait,             // `number` updates
    };
    struct Step {
        Kind kind;
        std::string id;
        int number = 0;
    };

    // Steps, one line each.
    static Step Press(const std::string& id) { return {Kind::Press, id, 0}; }
    static Step WaitFor(const std::string& id) { return {Kind::WaitFor, id, 0}; }
    static Step PlayUntilLevel(int level) { return {Kind::PlayUntilLevel, "", level}; }
    static Step UseAmulet() { return {Kind::UseAmulet, "", 0}; }
    static Step ExpectText(const std::string& id, const std::string& text) { return {Kind::ExpectText, id + "=" + text, 0}; }
    static Step IdleUntil(const std::string& id) { return {Kind::IdleUntil, id, 0}; }
    static Step TypeText(const std::string& text) { return {Kind::TypeText, text, 0}; }
    static Step Key(int virtualKey) { return {Kind::Key, "", virtualKey}; }
    static Step Wait(int updates) { return {Kind::Wait, "", updates}; }

    // The route of the shipped demo: the whole play-through on the content.
    static std::vector<Step> ShippedRoute();

    // `giveUpAfter`: updates a step may take before the bot reports it stuck.
    explicit RouteBot(std::vector<Step> route, int giveUpAfter = 30000);

    // Called after every update of the recording.
    void Drive(k7::CApplication& app);

    bool Finished() const { return mNext >= mRoute.size(); }
    // Empty while all goes well; else why the route stopped.
    const std::string& Problem() const { return mProblem; }
    // Shapes set into holes, and shapes discarded, over the whole route.
    int Inserts() const { return mInserts; }
    int Discards() const { return mDiscards; }
    // Items bought in the shop, and amulets used, over the whole route.
    int Bought() const { return mBought; }
    int AmuletsUsed() const { return mAmuletsUsed; }

private:
    bool DoStep(k7::CApplication& app, const Step& step);
    bool PlayLevel(k7::CApplication& app, int level);
    bool BetweenLevels(k7::CApplication& app);
    bool UseAmulet(k7::CApplication& app);
    // Presses `w` once it has stood still for a moment; true when pressed.
    bool PressSettled(k7::CApplication& app, const std::shared_ptr<wv::gui::CBaseWidget>& w);
    void Click(k7::CApplication& app, int x, int y);
    void Send(k7::CApplication& app, unsigned message, unsigned param1, unsigned param2);

    std::vector<Step> mRoute;
    size_t mNext = 0;
    int mStepUpdates = 0;
    int mGiveUpAfter;
    int mCooldown = 0;
    int mCarriedFor = 0;
    bool mStarted = false;
    const wv::gui::CBaseWidget* mSettling = nullptr;
    int mAmuletPressed = -1;  // the slot pressed last by UseAmulet
    int mInserts = 0;
    int mDiscards = 0;
    int mBought = 0;
    int mAmuletsUsed = 0;
    std::string mProblem;
};

}  // namespace k7demo
