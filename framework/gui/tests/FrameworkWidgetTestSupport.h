#pragma once
// Recording widgets and template files for the widget tree's tests.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/testing/TempFolder.h"

namespace fwtest {

using Log = std::vector<std::string>;

// Formats the arguments of a call as "id:Name a b c".
template <typename... Args>
std::string Entry(const std::string& id, const std::string& name, Args... args) {
    std::ostringstream out;
    out << id << ':' << name;
    ((out << ' ' << args), ...);
    return out.str();
}

// A widget that writes every call it receives into a shared log and then runs
// an optional hook (which may change the tree around it).
template <typename Base>
class Recording : public Base {
public:
    Recording(Log* log, const std::string& id, unsigned int layer) : Base(id, layer), log(log) {}

    Log* log;
    bool takePress = false;  // a leaf takes mouse presses
    std::function<void(const std::string& event)> hook;
    std::vector<std::string>* destroyed = nullptr;

    ~Recording() override {
        if (destroyed) destroyed->push_back(this->GetId());
    }

    void Record(const std::string& entry, const std::string& event) {
        if (log) log->push_back(entry);
        if (hook) hook(event);
    }

    void Draw(Brisk::Graphics* g) override {
        const Brisk::Rect& c = g->GetClipRect();
        Record(Entry(this->GetId(), "Draw", g->GetTransX(), g->GetTransY(), c.x, c.y, c.width, c.height), "Draw");
        Base::Draw(g);
    }
    void Update(float e) override {
        Record(Entry(this->GetId(), "Update", e), "Update");
        Base::Update(e);
    }
    void UpdateF(float e) override {
        Record(Entry(this->GetId(), "UpdateF", e), "UpdateF");
        Base::UpdateF(e);
    }
    void MoveTo(float x, float y) override {
        Record(Entry(this->GetId(), "MoveTo", x, y), "MoveTo");
        Base::MoveTo(x, y);
    }
    void Resize(float w, float h) override {
        Record(Entry(this->GetId(), "Resize", w, h), "Resize");
        Base::Resize(w, h);
    }
    void OnHide(bool hidden) override {
        Record(Entry(this->GetId(), "OnHide", hidden), "OnHide");
        Base::OnHide(hidden);
    }
    void OnDisable(bool d) override {
        Record(Entry(this->GetId(), "OnDisable", d), "OnDisable");
        Base::OnDisable(d);
    }
    void KeyChar(char c, int m) override {
        Record(Entry(this->GetId(), "KeyChar", int(c), m), "KeyChar");
        Base::KeyChar(c, m);
    }
    void KeyDown(int k, int m) override {
        Record(Entry(this->GetId(), "KeyDown", k, m), "KeyDown");
        Base::KeyDown(k, m);
    }
    void KeyUp(int k, int m) override {
        Record(Entry(this->GetId(), "KeyUp", k, m), "KeyUp");
        Base::KeyUp(k, m);
    }
    void MouseMove(int x, int y) override {
        Record(Entry(this->GetId(), "MouseMove", x, y), "MouseMove");
        Base::MouseMove(x, y);
    }
    void MouseDrag(int x, int y) override {
        Record(Entry(this->GetId(), "MouseDrag", x, y), "MouseDrag");
        Base::MouseDrag(x, y);
    }
    bool MouseDown(int x, int y, int b, int m) override {
        Record(Entry(this->GetId(), "MouseDown", x, y, b, m), "MouseDown");
        // The widget's own answer counts, so that a test sees what a
        // composition returns; `takePress` makes a leaf take the press.
        return Base::MouseDown(x, y, b, m) || takePress;
    }
    void MouseUp(int x, int y, int b) override {
        Record(Entry(this->GetId(), "MouseUp", x, y, b), "MouseUp");
        Base::MouseUp(x, y, b);
    }
    bool MouseDoubleClick(int x, int y) override {
        Record(Entry(this->GetId(), "MouseDoubleClick", x, y), "MouseDoubleClick");
        return Base::MouseDoubleClick(x, y) || takePress;
    }
    void MouseWheel(int d) override {
        Record(Entry(this->GetId(), "MouseWheel", d), "MouseWheel");
        Base::MouseWheel(d);
    }
};

using RecordingWidget = Recording<wv::gui::CBaseWidget>;

// A recording composition that also records the actions reported to it.
class RecordingComposition : public Recording<wv::gui::CWidgetComposition> {
public:
    using Recording::Recording;
    void OnAction(const std::string& action, wv::gui::CBaseWidget* sender) override {
        Record(Entry(GetId(), "OnAction", action, sender ? sender->GetId() : "null"), "OnAction");
    }
};

// Template files written into a folder of their own and read by one loader.
class TemplateFiles {
public:
    TemplateFiles() : loader(false) {}

    // Loads "<templates>...</templates>" and returns the named top-level template.
    const wv::gui::CLoader::CTemplate* Load(const std::string& body, const std::string& name) {
        const std::filesystem::path p = dir / ("t" + std::to_string(count++) + ".xml");
        std::ofstream(p) << "<templates>" << body << "</templates>";
        loader.LoadFile(p.string());
        return loader.GetTemplate(name);
    }

    wv::gui::CLoader loader;

private:
    platform::TempFolder folder{"fwtree-"};
    const std::filesystem::path dir = folder.Path();
    int count = 0;
};

}  // namespace fwtest
