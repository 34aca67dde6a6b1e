// The layout of every screen and dialog the game shows, checked on the
// shipped content: each label's text (the pixels it really draws) stays in
// its own box, and never lies on a frame: the border band of a panel, a
// window's back or another framed picture, or the frames painted into the
// backgrounds (the loading bar's trough, the menu screens' title cartouche,
// the game's side panel with the gifts strip). Text wholly inside a frame's
// field, or wholly outside the frame, is fine; inside a dialog's back it also
// keeps a margin from the border, so that it does not crowd the frame. The
// lines of a list count too: a line the list shows lies wholly inside its
// line area, never cut by the edge where the list clips it (its lines' own
// width, clear of the scroll bar). So does the text typed into a name field:
// inside the field's carved rim.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/gui/widgets/CBaseWindow.h"
#include "framework/gui/widgets/CEditWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CListWidget.h"
#include "framework/gui/widgets/CScrollWidget.h"
#include "game/app/tests/PointerGameTest.h"

namespace gametest {
namespace {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
    bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool Holds(const Box& o) const { return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom; }
    Box Inset(int d) const { return {left + d, top + d, right - d, bottom - d}; }
    std::string Text() const {
        std::ostringstream out;
        out << left << "," << top << " " << right - left << " x " << bottom - top;
        return out.str();
    }
};

// A frame: its outer box, the width of its border band and the margin text
// inside it keeps from the band.
struct Frame {
    std::string name;
    Box outer;
    int border;
    int margin = 0;
};

// The border band of panels and window backs (panel.png, dialog.png,
// shop_back.png, amulet_frame.png: the field lies 14..16 px in).
constexpr int kPanelBorder = 16;
// The margin between a dialog's border band and the text inside it.
constexpr int kDialogMargin = 12;
// A pixel of text counts from half opacity: the faint edge of a glyph's
// glow may spill over.
constexpr uint32_t kInkAlpha = 128;
// The border band of a list's back (list_back.png: the floor lies 5 px in,
// with its dark edge).
constexpr int kListBorder = 6;
// The gold rim of a name field (edit_back.png: the carved floor lies 4 px in).
constexpr int kEditBorder = 4;

// A text on the screen: what it says, how it is drawn alone at its place on
// the screen (a label, or a name field's text without the field), the box
// it belongs in, and the box it is clipped to (the whole screen but for a
// list's lines, which the list clips to its line area).
struct Text {
    std::string shown;
    std::string name;
    std::function<void(Brisk::Graphics&)> draw;
    Box box;
    Box clip{0, 0, 800, 600};
    std::string clipName = "the screen";
};

// Draws a label alone where it lies on the screen, `at` being its place.
std::function<void(Brisk::Graphics&)> DrawLabelAt(const wv::gui::CLabelWidget* label, Brisk::BriskVector2 at) {
    return [label, at](Brisk::Graphics& g) {
        const Brisk::FRect r = label->GetRect();
        g.TranslateF(at.x - r.x, at.y - r.y);
        const_cast<wv::gui::CLabelWidget*>(label)->Draw(&g);
    };
}

// Frames painted into the backgrounds, by the window that shows them.
struct PaintedFrame {
    const char* window;
    Frame frame;
};
const PaintedFrame kPaintedFrames[] = {
    {"loading", {"the loading bar's trough", {192, 512, 608, 552}, 8}},
    {"main_menu", {"the title cartouche", {150, 74, 650, 170}, 8}},
    {"profiles_screen", {"the title cartouche", {150, 74, 650, 170}, 8}},
    {"options_screen", {"the title cartouche", {150, 74, 650, 170}, 8}},
    {"high_scores_screen", {"the title cartouche", {150, 74, 650, 170}, 8}},
    // The side panel's band ends with its gold line, 14 px in.
    {"game", {"the side panel's frame", {608, 16, 784, 584}, 14}},
};

Box ScreenBox(const wv::gui::CBaseWidget& widget) {
    const Brisk::BriskVector2 at = widget.GetAbsPos();
    const Brisk::FRect r = widget.GetRect();
    return {int(at.x), int(at.y), int(at.x + r.width), int(at.y + r.height)};
}

class ScreenLayoutTest : public PointerGameTest {
protected:
    // The pixels a text covers on the screen, clip or not: its label drawn
    // alone, at its place, into a clear picture of the screen's size.
    static Box InkBox(const Text& text) {
        Brisk::MemoryImage picture(nullptr);
        std::vector<uint32_t> clear(800 * 600, 0);
        if (!picture.SetBits(clear.data(), 800, 600)) return {};
        {
            Brisk::Graphics g(&picture);
            text.draw(g);
        }
        Box ink{800, 600, 0, 0};
        const uint32_t* px = picture.PixelData();
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if ((px[y * 800 + x] >> 24) >= kInkAlpha) {
                    ink.left = std::min(ink.left, x);
                    ink.top = std::min(ink.top, y);
                    ink.right = std::max(ink.right, x + 1);
                    ink.bottom = std::max(ink.bottom, y + 1);
                }
        return ink;
    }

    // A list's lines at their places on the screen (scrolled by its
    // offset), clipped to its line area, and its back as a frame.
    static void WalkList(const wv::gui::CListWidget& list, std::vector<Text>& texts, std::vector<Frame>& frames) {
        const Brisk::BriskVector2 at = list.GetAbsPos();
        const wv::gui::CInsets& insets = list.GetInsets();
        const Brisk::FRect r = list.GetRect();
        if (const auto& back = list.GetBack()) frames.push_back({list.GetId() + "'s frame", ScreenBox(*back), kListBorder});
        const float scroll = list.GetScroll() ? list.GetScroll()->GetRect().width : 0.0f;
        const Box area{int(at.x + insets.left), int(at.y + insets.top),
                       int(at.x + r.width - insets.right - scroll), int(at.y + r.height - insets.bottom)};
        for (unsigned i = 0; i < list.EnumLines(); ++i) {
            const wv::gui::CLabelWidget* line = list.GetLineLabel(i).get();
            if (line->GetText().empty()) continue;
            const Brisk::FRect l = line->GetRect();
            const Brisk::BriskVector2 place(at.x + insets.left + l.x, at.y + insets.top + l.y - list.GetOffset());
            const Box box{int(place.x), int(place.y), int(place.x + l.width), int(place.y + l.height)};
            texts.push_back({line->GetText(), "line " + std::to_string(i), DrawLabelAt(line, place), box, area,
                             list.GetId() + "'s line area"});
        }
    }

    // A name field's text (with its cursor and selection bar, as they
    // show), inside the field's rim.
    static void WalkEdit(const wv::gui::CEditWidget& edit, std::vector<Text>& texts, std::vector<Frame>& frames) {
        frames.push_back({edit.GetId() + "'s rim", ScreenBox(edit), kEditBorder});
        if (edit.GetText().empty()) return;
        const Brisk::BriskVector2 at = edit.GetAbsPos();
        const wv::gui::CEditWidget* shown = &edit;
        texts.push_back({edit.GetText(), edit.GetId(),
                         [shown, at](Brisk::Graphics& g) {
                             auto* field = const_cast<wv::gui::CEditWidget*>(shown);
                             const std::shared_ptr<wv::gui::CImageWidget>& back = field->GetBackground();
                             const bool backShown = back && back->IsVisible();
                             if (backShown) back->Hide(true);
                             const Brisk::FRect r = field->GetRect();
                             g.TranslateF(at.x - r.x, at.y - r.y);
                             field->Draw(&g);
                             if (backShown) back->Hide(false);
                         },
                         ScreenBox(edit)});
    }

    // The visible texts and frames under a widget.
    static void Walk(const wv::gui::CBaseWidget& widget, std::vector<Text>& texts, std::vector<Frame>& frames) {
        if (!widget.IsVisible()) return;
        if (auto* label = dynamic_cast<const wv::gui::CLabelWidget*>(&widget)) {
            if (!label->GetText().empty())
                texts.push_back({label->GetText(), label->GetId(), DrawLabelAt(label, label->GetAbsPos()),
                                 ScreenBox(*label)});
            return;
        }
        if (auto* edit = dynamic_cast<const wv::gui::CEditWidget*>(&widget)) {
            WalkEdit(*edit, texts, frames);
            return;
        }
        if (auto* list = dynamic_cast<const wv::gui::CListWidget*>(&widget)) {
            WalkList(*list, texts, frames);
            return;
        }
        if (auto* image = dynamic_cast<const wv::gui::CImageWidget*>(&widget)) {
            frames.push_back({image->GetId().empty() ? "a picture" : image->GetId(), ScreenBox(*image), kPanelBorder});
            return;
        }
        // Buttons and the like place their own text; windows are walked.
        auto* window = dynamic_cast<const wv::gui::CBaseWindow*>(&widget);
        if (!window) return;
        const std::shared_ptr<wv::gui::CImageWidget>& back = window->GetBackImage();
        // A back that covers the screen is the scenery, not a frame.
        if (back && ScreenBox(*window).Holds(Box{0, 0, 800, 600}) == false)
            frames.push_back({window->GetId() + "'s back", ScreenBox(*window), kPanelBorder, kDialogMargin});
        for (const PaintedFrame& painted : kPaintedFrames)
            if (window->GetId() == painted.window) frames.push_back(painted.frame);
        for (const auto& child : window->GetChildren())
            if (child && child != back) Walk(*child, texts, frames);
    }

    // Every fault of a window's labels, one line each.
    static std::vector<std::string> Faults(const wv::gui::CBaseWidget& window) {
        std::vector<Text> texts;
        std::vector<Frame> frames;
        Walk(window, texts, frames);
        std::vector<std::string> faults;
        for (const Text& text : texts) {
            const Box ink = InkBox(text);
            // Scrolled wholly out of its area, a line is not shown.
            if (ink.Empty() || !ink.Meets(text.clip)) continue;
            const std::string what = window.GetId() + ": \"" + text.shown + "\" (" + text.name +
                                     ", text at " + ink.Text() + ")";
            if (!text.clip.Holds(ink)) {
                faults.push_back(what + " is cut by the edge of " + text.clipName + " " + text.clip.Text());
                continue;
            }
            // A pixel's play is allowed for the rounding of the centring.
            if (!text.box.Inset(-1).Holds(ink)) faults.push_back(what + " leaves its box " + text.box.Text());
            for (const Frame& frame : frames) {
                if (!ink.Meets(frame.outer)) continue;
                const Box field = frame.outer.Inset(frame.border);
                if (!field.Holds(ink))
                    faults.push_back(what + " lies on " + frame.name + " at " + frame.outer.Text());
                else if (!field.Inset(frame.margin).Holds(ink))
                    faults.push_back(what + " crowds " + frame.name + " at " + frame.outer.Text() + ": closer than " +
                                     std::to_string(frame.margin) + " px to its border");
            }
        }
        return faults;
    }

    void ExpectClear(const std::shared_ptr<wv::gui::CBaseWidget>& window, const std::string& id) {
        ASSERT_TRUE(window) << "no " << id;
        for (const std::string& fault : Faults(*window)) ADD_FAILURE() << fault;
    }
    void ExpectStateClear(const std::string& id) {
        std::shared_ptr<wv::gui::CBaseWidget> state = app->GetCurrentState();
        ASSERT_TRUE(state && state->GetId() == id) << "not on " << id;
        ExpectClear(state, id);
    }
};

// The loading screen, the main menu and its screens, the game screen and
// every dialog over it, each with the longest texts it shows.
TEST_F(ScreenLayoutTest, NoTextLeavesItsBoxOrLiesOnAFrame) {
    Configure();
    app->mIsWindowed = true;
    app->StartUp();
    ASSERT_TRUE(app->mInitialized);
    ExpectClear(app->GetRootAgent()->FindWidget("loading"), "loading");
    app->LaunchLoadingThread();
    app->JoinLoadingThread();
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
    ExpectStateClear("main_menu");

    Run("show_profiles() profiles_message(text_of(132):gsub('%%s', 'Somebody Longnamed'), 'delete')");
    ExpectStateClear("profiles_screen");
    // More players than the list holds: scrolled to a new player at its foot,
    // then back to its head.
    Run("for i = 1, 12 do profile_manager():CreateProfile('Player ' .. i) end fill_profiles('Player 12')");
    auto players = std::dynamic_pointer_cast<wv::gui::CListWidget>(app->GetCurrentState()->FindWidget("players"));
    ASSERT_TRUE(players && players->GetScroll() && players->GetScroll()->IsVisible()) << "the players all fit";
    ASSERT_GT(players->GetOffset(), 0.0f);
    ExpectStateClear("profiles_screen");
    players->SelectLine(0);
    ASSERT_EQ(players->GetOffset(), 0.0f);
    ExpectStateClear("profiles_screen");
    Run("show_options()");
    ExpectStateClear("options_screen");
    Run("show_high_scores(nil) high_scores_status(121)");
    ExpectStateClear("high_scores_screen");
    Run("show_high_scores(nil) show_score_table(1) high_scores_status(119)");
    ExpectStateClear("high_scores_screen");

    Run("show_menu() ask_new_game()");
    ExpectClear(GameWindow("new_game_question"), "new_game_question");

    Run("close_new_game_question()");
    PressPlay();
    ExpectStateClear("game");
    Run("open_shop(nil)");
    ExpectClear(RootWindow("shop_window"), "shop_window");
    Run("label(shop.window, 'status'):SetText(text_of(152) .. ': Feather') close_shop()");
    Run("on_level_done_progress(12)");
    ExpectClear(GameWindow("life_scene_screen"), "life_scene_screen");
    Run("on_scene_continue(nil, 'pressed', nil) close_shop()");
    Run("local entry = CLuaWindow(templates:GetTemplate('high_score_entry'), lua_machine)"
        " label(entry, 'score'):SetText(text_of(50) .. ': 1234567') root_agent:AddWidget(entry)");
    ExpectClear(RootWindow("high_score_entry"), "high_score_entry");
    // Screens put together as no game is ever saved (the name entry stands
    // over a game only once it is over): the game is not saved as it ends.
    Run("g_game:SetNeedSaving(false)");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A player's name of twenty of the widest letters shows whole and inside
// its box wherever a name shows: under the main menu's title, in the players
// list (inside the row's highlight, clear of the scroll bar, selected and
// with the list scrolled), in the line of the current player and in the
// question before a delete on the players screen, in the name fields of the
// players screen and of the name entry after a game, and in the high-score
// table (whole, not cut short with "...").
TEST_F(ScreenLayoutTest, ALongNameFitsEveryPlaceItShows) {
    StartToMenu();
    const std::string name(20, 'W');
    ASSERT_EQ(Lua("CFont('FONT_BODY'):GetFont():StringWidth('W') >= CFont('FONT_BODY'):GetFont():StringWidth('M')"),
              "true")
        << "W is not the body font's widest letter";
    Run("long_name = '" + name + "' profile_manager():CreateProfile(long_name)"
        " profile_manager():SetCurrentProfile(long_name) show_menu()");
    ExpectStateClear("main_menu");

    Run("show_profiles() menus_widget(menus.screen, 'name_edit', ConvertToCEditWidget):SetText(long_name)"
        " on_profiles_delete(nil, 'pressed', nil)");
    ASSERT_EQ(Lua("label(menus.screen, 'message'):GetText()"),
              Lua("(string.gsub(text_of(132), '%%s', long_name))"));
    ExpectStateClear("profiles_screen");
    // More players than the list shows, the long name at its foot, selected
    // and about to be deleted.
    Run("for i = 1, 12 do profile_manager():CreateProfile('Player ' .. i) end"
        " profile_manager():DeleteProfile(long_name) profile_manager():CreateProfile(long_name)"
        " profile_manager():SetCurrentProfile(long_name) menus.delete_name = nil fill_profiles(nil)"
        " on_profiles_delete(nil, 'pressed', nil)");
    auto players = StateWidget<wv::gui::CListWidget>("players");
    ASSERT_TRUE(players && players->GetScroll()->IsVisible() && players->GetOffset() > 0.0f);
    ASSERT_EQ(players->GetLine(players->SelectedLine()), name);
    ASSERT_NE(Lua("label(menus.screen, 'message'):GetText()").find(name), std::string::npos);
    ExpectStateClear("profiles_screen");
    Step();
    Screenshot("screenshot_players_long_name.png");

    Run("records_manager():AddRecord(long_name, 1234567, '12 - 3', 0, 0) show_high_scores(0)");
    EXPECT_EQ(StateWidget<wv::gui::CLabelWidget>("row_1_name")->GetText(), name) << "the name is cut";
    ExpectStateClear("high_scores_screen");
    Step();
    Screenshot("screenshot_high_scores_long_name.png");

    Run("local entry = CLuaWindow(templates:GetTemplate('high_score_entry'), lua_machine)"
        " menus_widget(entry, 'name_edit', ConvertToCEditWidget):SetText(long_name) root_agent:AddWidget(entry)");
    ExpectClear(RootWindow("high_score_entry"), "high_score_entry");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The brightness of a pixel of a presented frame (the sum of its channels).
int Brightness(const std::vector<uint32_t>& frame, int x, int y) {
    const uint32_t p = frame[size_t(y) * 800 + size_t(x)];
    return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
}

// A dialog over the game dims everything behind it (the side panel too, so
// that no cut piece of it reads as part of the dialog) and takes the presses
// that miss it; the shade goes with the dialog.
TEST_F(ScreenLayoutTest, ADialogDimsTheWholeScreenBehindIt) {
    StartToMenu();
    PressPlay();
    const std::vector<uint32_t> before = Screenshot();
    // The sandstone outside the shop (40, 80, 720 x 400): left, right,
    // below and above it.
    const int spots[][2] = {{4, 300}, {790, 300}, {300, 590}, {700, 6}};
    Run("open_shop(nil)");
    Step();
    const std::vector<uint32_t> shop = Screenshot("screenshot_dialog_dimmed.png");
    ASSERT_EQ(shop.size(), before.size());
    for (const auto& spot : spots)
        EXPECT_LT(Brightness(shop, spot[0], spot[1]) * 3, Brightness(before, spot[0], spot[1]) * 2)
            << "not dimmed at " << spot[0] << ", " << spot[1];
    const auto shade = RootWindow("shop_window_shade");
    ASSERT_TRUE(shade);
    EXPECT_TRUE(ScreenBox(*shade).Holds(Box{0, 0, 800, 600}));
    Click(700, 560);
    Step();
    EXPECT_TRUE(RootWindow("shop_window")) << "a press beside the shop closed it";

    Run("close_shop()");
    Step();
    EXPECT_FALSE(RootWindow("shop_window_shade")) << "the shade stayed after the shop";
    const std::vector<uint32_t> after = Screenshot();
    EXPECT_EQ(Brightness(after, 4, 300), Brightness(before, 4, 300));
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest
