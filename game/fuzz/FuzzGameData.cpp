#include "game/fuzz/FuzzGameData.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/graphics/ImageFont.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "game/app/CApplication.h"
#include "platform/MessageBox.h"

namespace fuzzgame {
namespace {

// Every character 8 pixels wide; drawing marks nothing.
class StandInFont : public Brisk::ImageFont {
public:
    StandInFont() : Brisk::ImageFont(static_cast<Brisk::MemoryImage*>(nullptr), "") {}
    int GetAscent() const override { return 12; }
    int GetHeight() const override { return 16; }
    int StringWidth(const std::string& text) override { return 8 * int(text.size()); }
    int CharWidth(char) override { return 8; }
    int CharWidthKern(char, char) override { return 8; }
    void DrawString(Brisk::Graphics*, int, int, const std::string&, const Brisk::Color&, const Brisk::Rect&) override {}
    Brisk::Font* Duplicate() override { return new StandInFont(); }
};

class SilentHost : public Brisk::ResourceHost {
public:
    bool LoadSound(int, const std::string&) override { return true; }
};

class StandInResources : public Brisk::ResourceManager {
public:
    StandInResources() : Brisk::ResourceManager(&mHost) {}

protected:
    bool LoadImageEntry(ImageRes& res) override {
        auto image = std::make_unique<Brisk::MemoryImage>();
        image->Create(8, 8);
        res.mImage = std::move(image);
        return true;
    }
    bool LoadFontEntry(FontRes& res) override {
        res.mFont = std::make_shared<StandInFont>();
        return true;
    }

private:
    SilentHost mHost;
};

// What fails in the scripts (here: every handler, none is loaded) is not
// shown.
class QuietMachine : public wv::lua::CLua {
public:
    QuietMachine() : CLua(k7::CApplication::kLuaMachineId, false) {}
    void OnError(lua_State*, const std::exception*) override {}
};

}  // namespace

std::unique_ptr<Brisk::ResourceManager> MakeStandInResources() { return std::make_unique<StandInResources>(); }

bool SetUpGameData(void (*registerApi)(wv::lua::CLua&)) {
    static QuietMachine* machine = nullptr;
    static const bool ready = [] {
        platform::SetMessageBoxSink([](const platform::BoxRequest& box) { return platform::DefaultAnswer(box.buttons); });
        std::error_code error;
        std::filesystem::current_path(BRISK_CONTENT_DIR, error);
        if (error) {
            std::fprintf(stderr, "fuzz: cannot enter %s: %s\n", BRISK_CONTENT_DIR, error.message().c_str());
            return false;
        }
        static StandInResources resources;
        if (!resources.ParseResourcesFile("properties/resources.xml") || !resources.LoadResources("")) {
            std::fprintf(stderr, "fuzz: the resources cannot be read: %s\n", resources.ErrorText().c_str());
            return false;
        }
        wv::gui::g_ResourceManager = &resources;
        // The game's machine, under its name, with only the list of the
        // functions a saved game may name: windows read back find it, and
        // the handlers they call are missing (reported once each).
        static QuietMachine quiet;
        quiet.LoadScript("scripts\\saved_functions.lua");
        machine = &quiet;
        return true;
    }();
    // The interface comes with the first call that asks for it, so that a
    // test program whose tests set up in any order gets it once.
    static bool registered = false;
    if (ready && registerApi && !registered) {
        registerApi(*machine);
        registered = true;
    }
    return ready;
}

void ForEachWidget(const std::shared_ptr<wv::gui::CBaseWidget>& widget,
                   const std::function<void(wv::gui::CBaseWidget&)>& visit) {
    visit(*widget);
    if (auto* holder = dynamic_cast<wv::gui::CWidgetComposition*>(widget.get())) {
        const wv::gui::CWidgetComposition::ChildList children = holder->GetChildren();
        for (const auto& child : children) ForEachWidget(child, visit);
    }
}

}  // namespace fuzzgame
