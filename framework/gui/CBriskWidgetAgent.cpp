/*
 * Connects the engine's widget system to the framework tree. The engine calls the nested
 * AgentWidget, which turns ticks into milliseconds, click codes into button numbers and the
 * manager's key table into a modifier mask, then forwards each call to the agent. The agent
 * dispatches through the composition and skips time updates while paused. The agent owns the
 * engine widget through a shared pointer, while the engine widget holds only a raw back pointer.
 * The destructor therefore detaches the widget from its manager and clears the back pointer before
 * releasing it.
 */
#include "framework/gui/CBriskWidgetAgent.h"

#include <stdexcept>

#include "engine/app/WidgetManager.h"
#include "engine/graphics/Graphics.h"
#include "framework/gui/CCursorManager.h"

namespace wv {
namespace gui {

namespace {
// Virtual-key codes polled in the manager's key table to build the modifier mask.
constexpr int kVirtualKeyShift = 0x10;
constexpr int kVirtualKeyControl = 0x11;
constexpr int kVirtualKeyAlt = 0x12;
// The click code that OnPress reports as a double click. ButtonOfClickCode maps it to button 0.
constexpr int kDoubleClickCode = 2;
}  // namespace

// ---- The engine widget

CBriskWidgetAgent::AgentWidget::~AgentWidget() = default;

int CBriskWidgetAgent::AgentWidget::ModifierMask() const {
    const Brisk::WidgetManager* manager = GetManager();
    // Outside a manager there is no key table, so no modifiers are reported.
    if (!manager) return 0;
    int mask = 0;
    if (manager->IsKeyDown(kVirtualKeyControl)) mask |= kModifierCtrl;
    if (manager->IsKeyDown(kVirtualKeyAlt)) mask |= kModifierAlt;
    // For example, Ctrl and Shift held together give 1 | 4 = 5.
    if (manager->IsKeyDown(kVirtualKeyShift)) mask |= kModifierShift;
    return mask;
}

void CBriskWidgetAgent::AgentWidget::Tick() {
    Widget::Tick();
    // Both the full tick and the fractional tick invalidate the widget, so it is repainted on
    // every frame.
    Invalidate();
    // Each engine tick is one fixed step of kTickMilliseconds.
    if (agent) agent->Update(kTickMilliseconds);
}

void CBriskWidgetAgent::AgentWidget::TickFraction(float ticks) {
    Invalidate();
    // A fractional tick is converted to milliseconds, so 0.25 ticks gives 2.5 ms.
    if (agent) agent->UpdateF(ticks * kTickMilliseconds);
}

void CBriskWidgetAgent::AgentWidget::Paint(Brisk::Graphics* g) {
    g->SaveState();
    // The guard restores the saved state when Paint returns, so a colour or clip set by the tree
    // does not carry over to later engine drawing.
    Brisk::GraphicsStateGuard restore(g);
    g->SetColor(Brisk::Color(0, 0, 0, 255));
    // A black backdrop fills the whole widget before the tree draws on top of it.
    g->FillRect(0, 0, GetWidth(), GetHeight());
    if (agent) agent->Draw(g);
}

void CBriskWidgetAgent::AgentWidget::OnChar(char character) {
    if (agent) agent->KeyChar(character, ModifierMask());
}

void CBriskWidgetAgent::AgentWidget::OnKeyPressed(int keyCode) {
    if (agent) agent->KeyDown(keyCode, ModifierMask());
}

void CBriskWidgetAgent::AgentWidget::OnKeyReleased(int keyCode) {
    if (agent) agent->KeyUp(keyCode, ModifierMask());
}

void CBriskWidgetAgent::AgentWidget::OnPointerMove(int x, int y) {
    if (agent) agent->MouseMove(x, y);
}

void CBriskWidgetAgent::AgentWidget::OnPointerDrag(int x, int y) {
    if (agent) agent->MouseDrag(x, y);
}

void CBriskWidgetAgent::AgentWidget::OnPress(int x, int y, int clickCode) {
    if (!agent) return;
    const int button = ButtonOfClickCode(clickCode);
    agent->MouseDown(x, y, button, ModifierMask());
    // The press is dispatched first, and a left double click is then also reported. The second
    // click therefore reaches widgets as both MouseDown and MouseDoubleClick.
    if (clickCode == kDoubleClickCode && button == 0) agent->MouseDoubleClick(x, y);
}

void CBriskWidgetAgent::AgentWidget::OnButtonDown(int x, int y, int button, int clickCount) {
    if (!agent) return;
    agent->MouseDown(x, y, button, ModifierMask());
    if (clickCount == 2 && button == 0) agent->MouseDoubleClick(x, y);
}

void CBriskWidgetAgent::AgentWidget::OnReleaseAt(int x, int y) {
    // This form carries no button, so it is reported as the left button.
    if (agent) agent->MouseUp(x, y, 0);
}

void CBriskWidgetAgent::AgentWidget::OnRelease(int x, int y, int clickCode) {
    if (agent) agent->MouseUp(x, y, ButtonOfClickCode(clickCode));
}

void CBriskWidgetAgent::AgentWidget::OnButtonUp(int x, int y, int button, int /*clickCount*/) {
    if (agent) agent->MouseUp(x, y, button);
}

void CBriskWidgetAgent::AgentWidget::OnWheel(int delta) {
    if (agent) agent->MouseWheel(delta);
}

// ---- The agent

int CBriskWidgetAgent::ButtonOfClickCode(int clickCode) {
    // For example, code 3 gives 2, code 0 or -1 gives 1, and code 1 or 2 gives 0.
    if (clickCode == 3) return 2;
    if (clickCode <= 0) return 1;
    return 0;
}

// The engine widget is created at once, so the other members use engineWidget without a null
// check.
CBriskWidgetAgent::CBriskWidgetAgent() : CWidgetComposition("", 0), engineWidget(std::make_shared<AgentWidget>(this)) {}

CBriskWidgetAgent::CBriskWidgetAgent(Brisk::WidgetManager* manager) : CBriskWidgetAgent() {
    SetWidgetManager(manager);
}

CBriskWidgetAgent::~CBriskWidgetAgent() {
    DetachEngineWidget();
    // The back pointer is cleared before release, so any call that still reaches the engine widget
    // finds no agent, and every handler checks for that.
    engineWidget->agent = nullptr;
    engineWidget.reset();
}

void CBriskWidgetAgent::DetachEngineWidget() {
    // The engine widget's own parent link tells whether it is still in the
    // manager; a manager that went first has already cleared that link, so
    // a remembered manager pointer is never followed once it is gone.
    if (widgetManager && engineWidget->GetParent() == widgetManager) widgetManager->DetachChild(engineWidget.get());
}

void CBriskWidgetAgent::SetWidgetManager(Brisk::WidgetManager* manager) {
    // The widget leaves its previous manager first, so it is in at most one manager.
    DetachEngineWidget();
    widgetManager = manager;
    if (!manager) return;
    // The agent and the engine widget both take the manager's origin and screen size, so framework
    // coordinates match engine coordinates.
    MoveTo(float(manager->GetX()), float(manager->GetY()));
    Resize(float(manager->GetScreenWidth()), float(manager->GetScreenHeight()));
    engineWidget->Reposition(manager->GetX(), manager->GetY(), manager->GetScreenWidth(), manager->GetScreenHeight());
    manager->AppendChild(engineWidget.get());
    // The focus goes to the engine widget so that key events reach the tree.
    manager->MoveFocus(engineWidget.get());
}

// widgetManager is kept, so GetWidgetManager still returns it. DetachEngineWidget checks the
// parent link, so calling this twice does nothing the second time.
void CBriskWidgetAgent::ClearWidgetManager() { DetachEngineWidget(); }

void CBriskWidgetAgent::Pause(bool pause) {
    pauseCounter += pause ? 1 : -1;
    // With the count clamped at 0, an extra Pause(false) cannot leave a negative count that a
    // later Pause(true) would fail to lift above 0.
    if (pauseCounter < 0) pauseCounter = 0;
}

void CBriskWidgetAgent::Draw(Brisk::Graphics* g) { CWidgetComposition::Draw(g); }

void CBriskWidgetAgent::Update(float elapsed) {
    // Only time is withheld while paused. Draw is not guarded.
    if (pauseCounter <= 0) CWidgetComposition::Update(elapsed);
}

void CBriskWidgetAgent::UpdateF(float elapsed) {
    if (pauseCounter <= 0) CWidgetComposition::UpdateF(elapsed);
}

void CBriskWidgetAgent::OnAddedTo(CWidgetComposition*) {
    throw std::logic_error("Trying to add CBriskWidgetAgent to another composition! It is FORBIDDEN!");
}

void CBriskWidgetAgent::OnRemovedFrom(CWidgetComposition*) {
    throw std::logic_error("Trying to remove CBriskWidgetAgent from another composition! It can't be!");
}

void CBriskWidgetAgent::MouseMove(int px, int py) {
    CCursorManager& cursors = CCursorManager::Instance();
    // The forced arrow resets the request on each move. Widgets under the pointer then raise it
    // during dispatch, and the highest kind is applied afterwards.
    cursors.SetCursor(0, true);
    CWidgetComposition::MouseMove(px, py);
    cursors.ApplyCursor();
}

}  // namespace gui
}  // namespace wv
