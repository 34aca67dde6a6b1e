#pragma once
// A window whose behaviour is written in Lua: its template (or a script)
// names a Lua machine and the functions called after each update, after each
// key press, and for the actions its children report. Handlers receive the
// window, then the action name (or elapsed time, or key and modifiers), then
// the sender (nil for actions without one).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/widgets/CBaseWindow.h"

namespace wv {
namespace lua {
class CLua;
}

namespace gui {

class CLuaWindow : public CBaseWindow {
public:
    // One specific action handler: the sender's widget id (empty for actions
    // without a sender) and the Lua function.
    struct CHandler {
        std::string widgetId;
        std::string function;
    };
    using HandlerTable = std::map<std::string, std::vector<CHandler>>;

    // No background (size 0 x 0), modal and moveable, no Lua machine.
    CLuaWindow();
    CLuaWindow(lua::CLua* machine, const CImage& image, const std::string& id, unsigned int layer);
    // Modal and moveable unless the template says otherwise; re-templated
    // when the template's file changes (with a loader that tracks files).
    explicit CLuaWindow(const CLoader::CTemplate* t, lua::CLua* machine = nullptr);
    ~CLuaWindow() override;

    // The composition's update, then the update handler (also while disabled).
    void Update(float elapsed) override;
    const std::string& GetTypeId() const override;
    // The children first, then the key handler.
    void KeyDown(int keyCode, int modifiers) override;
    // The window's keys, then "lua", "update", "generic_handler",
    // "on_key_handler" and the "handler" elements ("action", "widget_id",
    // "function"); then reports "load_template".
    void LoadFromTemplate(const CLoader::CTemplate* t) override;
    // Calls the handler of (action, sender id), else the generic handler.
    void OnAction(const std::string& action, CBaseWidget* sender) override;

    void SetUpdateHandler(const std::string& name) { updateHandler = name; }
    void SetKeyHandler(const std::string& name) { keyHandler = name; }
    void SetGenericActionHandler(const std::string& name) { genericHandler = name; }
    // Adds the handler of (action, widget id), replacing an earlier one.
    void SetActionHandler(const std::string& function, const std::string& widgetId, const std::string& action);

    lua::CLua* GetLuaMachine() const { return machine; }
    void SetLuaMachine(lua::CLua* newMachine) { machine = newMachine; }
    const std::string& GetUpdateHandler() const { return updateHandler; }
    const std::string& GetKeyHandler() const { return keyHandler; }
    const std::string& GetGenericHandler() const { return genericHandler; }
    const HandlerTable& GetHandlers() const { return handlers; }

    static const std::string kTypeId;

private:
    // Calls the Lua function with this window and the arguments. A function
    // that does not exist is reported once; later calls skip it until the
    // script defines it.
    template <typename... Args>
    void CallHandler(const std::string& function, const Args&... args);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    lua::CLua* machine = nullptr;
    std::string updateHandler;
    std::string keyHandler;
    std::string genericHandler;
    HandlerTable handlers;
    std::set<std::string> missingHandlers;
};

}  // namespace gui
}  // namespace wv
