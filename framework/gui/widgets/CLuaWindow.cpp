#include "framework/gui/widgets/CLuaWindow.h"

#include <memory>
#include <optional>

#include "framework/lua/CallLuaFunction.h"

namespace wv {
namespace gui {

const std::string CLuaWindow::kTypeId = "CLuaWindow";

namespace {

// Hands a widget to `fn` as Lua should hold it: through its owner's shared
// pointer when it has one (Lua then keeps it alive), else (a window still
// being made) as a checked reference that fails in Lua once the widget is
// gone. Null becomes nil.
template <typename Widget, typename Fn>
void AsLuaObject(Widget* widget, Fn&& fn) {
    if (!widget) {
        fn(widget);
        return;
    }
    if (std::shared_ptr<CBaseWidget> owner = widget->weak_from_this().lock()) {
        fn(std::shared_ptr<Widget>(owner, widget));
        return;
    }
    fn(CLiveRef<Widget>(widget, widget->CBaseWidget::GetLifetime()));
}

}  // namespace

CLuaWindow::CLuaWindow() : CBaseWindow(CImage(), "", 0) { CLuaWindow::OnAction("init", nullptr); }

CLuaWindow::CLuaWindow(lua::CLua* machine_, const CImage& image, const std::string& id_, unsigned int layer_)
    : CBaseWindow(image, id_, layer_), machine(machine_) {
    CLuaWindow::OnAction("init", nullptr);
}

CLuaWindow::CLuaWindow(const CLoader::CTemplate* t, lua::CLua* machine_)
    : CBaseWindow(CImage(), "", 0), machine(machine_) {
    if (t) t->RegisterWidget(this);
    CLuaWindow::LoadFromTemplate(t);
    CLuaWindow::OnAction("init", nullptr);
}

CLuaWindow::~CLuaWindow() = default;

const std::string& CLuaWindow::GetTypeId() const { return kTypeId; }

template <typename... Args>
void CLuaWindow::CallHandler(const std::string& function, const Args&... args) {
    if (!machine) return;
    if (missingHandlers.count(function)) {
        if (!lua::IsGlobalFunction(machine, function)) return;
        missingHandlers.erase(function);
    }
    bool called = false;
    AsLuaObject(this, [&](const auto& window) {
        called = lua::CallLuaFunction(machine, function, window, args...);
    });
    if (!called && !lua::IsGlobalFunction(machine, function)) missingHandlers.insert(function);
}

void CLuaWindow::SetActionHandler(const std::string& function, const std::string& widgetId,
                                  const std::string& action) {
    std::vector<CHandler>& list = handlers[action];
    for (CHandler& h : list) {
        if (h.widgetId == widgetId) {
            h.function = function;
            return;
        }
    }
    list.push_back(CHandler{widgetId, function});
}

void CLuaWindow::OnAction(const std::string& action, CBaseWidget* sender) {
    if (!machine) return;
    const std::string senderId = sender ? sender->GetId() : std::string();
    // The function of the sender's record, else the generic handler. A record
    // that names no function still takes the action: its call fails and is
    // reported as a missing handler would be. Copied, since the handler may
    // replace its own record while it runs.
    std::optional<std::string> function;
    if (!genericHandler.empty()) function = genericHandler;
    auto it = handlers.find(action);
    if (it != handlers.end()) {
        for (const CHandler& h : it->second) {
            if (h.widgetId == senderId) {
                function = h.function;
                break;
            }
        }
    }
    if (!function) return;
    AsLuaObject(sender, [&](const auto& from) { CallHandler(*function, action, from); });
}

void CLuaWindow::Update(float elapsed) {
    CBaseWindow::Update(elapsed);
    if (!updateHandler.empty()) CallHandler(updateHandler, elapsed);
}

void CLuaWindow::KeyDown(int keyCode, int modifiers) {
    CBaseWindow::KeyDown(keyCode, modifiers);
    if (!keyHandler.empty()) CallHandler(keyHandler, keyCode, modifiers);
}

void CLuaWindow::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    CBaseWindow::LoadFromTemplate(t);
    std::string text;
    if (t->FindAttribute("lua", text)) machine = lua::CLua::Find(text);
    if (t->FindAttribute("update", text)) updateHandler = text;
    if (t->FindAttribute("generic_handler", text)) genericHandler = text;
    if (t->FindAttribute("on_key_handler", text)) keyHandler = text;
    for (CLoader::CTemplate::CChildIterator it = t->GetFirstChild(); it.Get(); it.Next()) {
        const CLoader::CTemplate* element = it.Get();
        if (element->Name() != "handler") continue;
        std::string action, widgetId, function;
        element->FindAttribute("action", action);
        element->FindAttribute("widget_id", widgetId);
        element->FindAttribute("function", function);
        SetActionHandler(function, widgetId, action);
    }
    OnAction("load_template", nullptr);
}

}  // namespace gui
}  // namespace wv
