#pragma once
// The framework's cursor manager: during each mouse move the widgets under
// the mouse ask for a cursor kind, the highest request wins, and the agent
// hands it to the application once the move has been dispatched. Cursor
// kinds are the engine's: 0 arrow, 1 hand, 2 drag, 3 text, 4 not allowed, 5 none.
//
// The process-wide manager is created on first use and destroyed at exit;
// using it afterwards throws std::logic_error "Dead Reference Detected".
namespace Brisk {
class WidgetManager;
}

namespace wv {
namespace gui {

class CCursorManager {
public:
    // What the manager needs of the application.
    class CApplication {
    public:
        virtual ~CApplication() = default;
        // The application's cursor-kind setting: stores the kind and refreshes
        // the mouse cursor.
        virtual void SetCursorKind(int kind) = 0;
        // The mouse position last seen by the engine widget manager.
        virtual void GetMousePosition(int& x, int& y) const = 0;
    };

    // The application reached through its engine widget manager: cursor kinds
    // go to the manager's host, the mouse position is the manager's last
    // pointer position. Neither the manager nor its host is owned.
    class CManagerApplication : public CApplication {
    public:
        explicit CManagerApplication(Brisk::WidgetManager* manager) : manager(manager) {}
        void SetCursorKind(int kind) override;
        void GetMousePosition(int& x, int& y) const override;

    private:
        Brisk::WidgetManager* manager;
    };

    CCursorManager() = default;
    CCursorManager(const CCursorManager&) = delete;
    CCursorManager& operator=(const CCursorManager&) = delete;

    static CCursorManager& Instance();

    // Not owned; null detaches the manager from any application.
    void SetApplication(CApplication* app) { application = app; }
    CApplication* GetApplication() const { return application; }
    // Takes the kind when it is above the current request or when `force` is
    // set; nothing while no application is set.
    void SetCursor(int kind, bool force);
    // Hands the current request to the application; nothing without one.
    void ApplyCursor();
    // (0, 0) while no application is set.
    void GetMousePosition(int& x, int& y) const;
    int GetRequestedCursor() const { return requested; }

private:
    CApplication* application = nullptr;
    int requested = 0;
};

// The functions scripts call, on the process-wide manager.
void SetCursor(int kind, bool force);
void ApplyCursor();

}  // namespace gui
}  // namespace wv
