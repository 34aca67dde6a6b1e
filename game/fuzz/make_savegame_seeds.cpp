// Writes seeds for the saved-game fuzz target into the folder named on the
// command line: one well-formed saved game (the archive, as the target is
// fed it) per class of widget, each holding one widget of that class, made
// as the game makes it, on a game screen of its own. Every widget carries a
// parent link and the windows their template's handlers, each standing
// where the scripts list it for saved games (a Lua window as the life scene,
// a hint as the hint bubble), so that the fuzzer starts from each of them
// and the seed reads. The framework's widgets come from the shipped
// templates of the menus, the shop and the scenes; the board and the
// progress widgets from the saved game of the shipped demo (the corpus's
// "menu_save"), each with the widgets that hold it up to the game screen.
// The particles name no Lua function: the scripts list none for them.
//
// usage: make_savegame_seeds SEED_FOLDER
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "framework/graphics/CLuaAction.h"
#include "framework/graphics/CLuaEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/widgets/CCheckboxWidget.h"
#include "framework/gui/widgets/CFlashHintWidget.h"
#include "framework/gui/widgets/CHyperlinkWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/lua/CLua.h"
#include "game/app/AppArchive.h"
#include "game/app/CApplication.h"
#include "game/app/GameWidgetCreators.h"
#include "game/fuzz/FuzzGameData.h"
#include "game/fuzz/SavedGamePlay.h"

void ReadSavedGameBytes(const std::string& bytes, k7::SavedGame& game);

namespace {

using WidgetPtr = std::shared_ptr<wv::gui::CBaseWidget>;

std::string ClassName(const wv::gui::CBaseWidget& widget) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(widget).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(widget).name();
    std::free(name);
    for (char& c : text)
        if (c == ':') c = '_';
    return text;
}

void ForEach(const WidgetPtr& widget, const std::function<void(const WidgetPtr&)>& visit) {
    visit(widget);
    if (auto* holder = dynamic_cast<wv::gui::CWidgetComposition*>(widget.get())) {
        const wv::gui::CWidgetComposition::ChildList children = holder->GetChildren();
        for (const WidgetPtr& child : children) ForEach(child, visit);
    }
}

// A saved game: the root agent with a game screen (the game's state, named
// as the scripts list it, with its parts and the game screen's handlers)
// that holds `widget`.
std::string SavedGameHolding(const WidgetPtr& widget) {
    k7::SavedGame game;
    game.root = std::make_shared<wv::gui::CBriskWidgetAgent>();
    auto screen = fuzzgame::GameScreen(wv::lua::CLua::Find(k7::CApplication::kLuaMachineId));
    game.root->AddWidget(screen);
    game.state = screen;
    screen->AddWidget(widget);
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        k7::WriteSavedGame(ar, game);
    }
    // Let the widget go again for the next seed.
    screen->RemoveWidget(widget.get());
    screen->Update(0.0f);
    game.root->ClearWidgets();
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_savegame_seeds SEED_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    const std::string menuSave = (folder / "menu_save").string();
    if (!fuzzgame::SetUpGameData()) return 1;
    wv::lua::CLua& machine = *wv::lua::CLua::Find(k7::CApplication::kLuaMachineId);
    k7::RegisterWidgetKeywords();

    // One widget of each class: the first found.
    std::map<std::string, WidgetPtr> found;
    auto collect = [&](const WidgetPtr& top) {
        ForEach(top, [&](const WidgetPtr& widget) { found.emplace(ClassName(*widget), widget); });
    };
    wv::gui::CLoader templates(false);
    for (const char* file : {"properties\\templates\\menus.xml", "properties\\templates\\shop.xml",
                             "properties\\templates\\scenes.xml", "properties\\templates\\screens.xml"})
        templates.LoadFile(file);
    std::vector<WidgetPtr> windows;
    for (const char* name : {"profiles_screen", "options_screen", "high_scores_screen", "high_score_entry",
                             "new_game_question", "shop_screen", "life_scene_screen", "main_menu"}) {
        const wv::gui::CLoader::CTemplate* t = templates.GetTemplate(name);
        if (!t) {
            std::fprintf(stderr, "no template %s\n", name);
            return 1;
        }
        windows.push_back(std::make_shared<wv::gui::CLuaWindow>(t, &machine));
        collect(windows.back());
    }
    if (const wv::gui::CLoader::CTemplate* t = templates.GetTemplate("hint_bubble")) {
        windows.push_back(std::make_shared<wv::gui::CFlashHintWidget>(t));
        collect(windows.back());
    }

    std::ifstream in(menuSave, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    k7::SavedGame shipped;
    ReadSavedGameBytes(bytes.str(), shipped);
    collect(shipped.root);

    // A particle widget with a picture, a text, a Lua action and a Lua emitter.
    auto particles = std::make_shared<wv::gui::CParticleWidget>("sparks", 10);
    auto spark = std::make_shared<wv::graphics::CParticleNode>(
        std::make_shared<wv::graphics::CLuaEmitter>(&machine, "", 50.0f), false);
    spark->AddAction(std::make_shared<wv::graphics::CLuaAction>(&machine, ""));
    spark->InsertParticle(std::make_shared<wv::graphics::CTextParticleNode>("+25", "FONT_BODY"));
    particles->AddParticleNode(spark);
    found[ClassName(*particles)] = particles;

    // Classes the templates and the demo's saved game do not hold.
    auto box = std::make_shared<wv::gui::CWidgetComposition>("box", 0);
    box->AddWidget(std::make_shared<wv::gui::CLabelWidget>(wv::gui::CFont("FONT_BODY"), "text", 0, "line", 0));
    found[ClassName(*box)] = box;
    for (WidgetPtr extra : std::initializer_list<WidgetPtr>{
             std::make_shared<wv::gui::CHyperlinkWidget>(wv::gui::CFont("FONT_BODY"), "link", "link", 0),
             std::make_shared<wv::gui::CBaseWindow>(wv::gui::CImage("IMAGE_DIALOG"), "window", 0),
             std::make_shared<k7::CLuaLayerWidget>("layer", 5), std::make_shared<k7::CBonus>(100.0f, 100.0f, 5000.0f, "coin"),
             std::make_shared<k7::CSwitchShape>(500.0f, Brisk::Color(200, 80, 60)),
             std::make_shared<k7::CFillShape>(500.0f)})
        found[ClassName(*extra)] = extra;
    // A Lua window as the one a saved game may hold over the board.
    for (const WidgetPtr& window : windows)
        if (window->GetId() == "life_scene_screen") found[ClassName(*window)] = window;

    int written = 0;
    for (auto& [name, found_widget] : found) {
        // The widget with what holds it up to its window (a hole comes with
        // its stripe area, whose lists name their children), taken out of
        // that window with its parent link cleared.
        WidgetPtr widget = found_widget;
        // A check box's caption comes with its check box.
        if (auto* caption = dynamic_cast<wv::gui::CCheckboxWidget::CCheckboxLabel*>(widget.get()))
            if (caption->GetOwner()) widget = caption->GetOwner()->shared_from_this();
        while (widget->GetParent() && !dynamic_cast<wv::gui::CLuaWindow*>(widget->GetParent()))
            widget = widget->GetParent()->shared_from_this();
        if (dynamic_cast<wv::gui::CBriskWidgetAgent*>(widget.get())) continue;
        if (wv::gui::CWidgetComposition* parent = widget->GetParent()) {
            parent->RemoveWidget(widget.get());
            parent->Update(0.0f);
        }
        const std::string seed = SavedGameHolding(widget);
        k7::SavedGame check;
        try {
            ReadSavedGameBytes(seed, check);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the seed of %s does not read: %s\n", name.c_str(), e.what());
            return 1;
        }
        check.root->ClearWidgets();
        std::ofstream out(folder / ("class_" + name), std::ios::binary);
        out << seed;
        ++written;
    }
    for (const WidgetPtr& window : windows) static_cast<wv::gui::CWidgetComposition&>(*window).ClearWidgets();
    shipped.root->ClearWidgets();
    std::printf("%d seeds written to %s\n", written, folder.c_str());
    return 0;
}
