#pragma once
// The root of the framework's widget tree and its mount on the engine. The
// agent owns one engine widget, placed in the engine widget manager, which
// turns the engine's calls into the framework's form (10 ms per update tick,
// button numbers and a modifier mask in place of click codes) and passes them
// to the agent, which dispatches them down the tree.
#include <memory>

#include "engine/app/Widget.h"
#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CWidgetComposition.h"

namespace Brisk {
class WidgetManager;
}

namespace wv {
namespace gui {

class CBriskWidgetAgent : public CWidgetComposition {
public:
    // Milliseconds of one engine update tick.
    static constexpr float kTickMilliseconds = 10.0f;
    // Modifier bits of the framework's input operations.
    static constexpr int kModifierCtrl = 1;
    static constexpr int kModifierAlt = 2;
    static constexpr int kModifierShift = 4;

    // The engine widget through which the engine reaches the agent.
    class AgentWidget : public Brisk::Widget {
    public:
        explicit AgentWidget(CBriskWidgetAgent* agent) : agent(agent) {}
        ~AgentWidget() override;

        void Tick() override;
        void TickFraction(float ticks) override;
        void Paint(Brisk::Graphics* g) override;
        void OnChar(char character) override;
        void OnKeyPressed(int keyCode) override;
        void OnKeyReleased(int keyCode) override;
        void OnPointerMove(int x, int y) override;
        void OnButtonDown(int x, int y, int button, int clickCount) override;
        void OnPress(int x, int y, int clickCode) override;
        void OnButtonUp(int x, int y, int button, int clickCount) override;
        void OnRelease(int x, int y, int clickCode) override;
        void OnReleaseAt(int x, int y) override;
        void OnPointerDrag(int x, int y) override;
        void OnWheel(int delta) override;

        CBriskWidgetAgent* GetAgent() const { return agent; }
        // The modifier mask from the key table of the manager the widget is in
        // (0 outside a manager).
        int ModifierMask() const;

    private:
        friend class CBriskWidgetAgent;
        CBriskWidgetAgent* agent;
    };

    // Button number of an engine click code: 3 middle (2), 0 or less right
    // (1), anything else left (0).
    static int ButtonOfClickCode(int clickCode);

    // Without a manager (to be read back from an archive).
    CBriskWidgetAgent();
    explicit CBriskWidgetAgent(Brisk::WidgetManager* manager);
    // Takes the engine widget out of its manager when it is still there.
    ~CBriskWidgetAgent() override;

    // Places the engine widget in `manager` (taking it out of the previous
    // one), covering the manager's screen, and gives it the focus.
    void SetWidgetManager(Brisk::WidgetManager* manager);
    // Takes the engine widget out of the manager; the manager is remembered.
    void ClearWidgetManager();
    Brisk::WidgetManager* GetWidgetManager() const { return widgetManager; }
    AgentWidget* GetEngineWidget() const { return engineWidget.get(); }

    // Each Pause(true) needs one Pause(false) to undo it; the counter never
    // goes below 0. While paused the tree gets no time; drawing and input go on.
    void Pause(bool pause);
    bool IsPaused() const { return pauseCounter > 0; }
    int GetPauseCounter() const { return pauseCounter; }

    void Draw(Brisk::Graphics* g) override;
    void Update(float elapsed) override;
    void UpdateF(float elapsed) override;
    // The agent is always the root: both throw std::logic_error.
    void OnAddedTo(CWidgetComposition* composition) override;
    void OnRemovedFrom(CWidgetComposition* composition) override;
    // Resets the cursor request, dispatches the move, then applies the request.
    void MouseMove(int px, int py) override;

private:
    // Takes the engine widget out of the manager when it is in it.
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    void DetachEngineWidget();

    Brisk::WidgetManager* widgetManager = nullptr;
    std::shared_ptr<AgentWidget> engineWidget;
    int pauseCounter = 0;
};

}  // namespace gui
}  // namespace wv
