/*
 * Keeps one process-wide cursor request. During a mouse move, SetCursor resets the request (with
 * force) or raises it, and ApplyCursor hands the result to the application. The adapter class
 * forwards cursor kinds to the host of an engine widget manager and reads the mouse position from
 * that manager.
 */
#include "framework/gui/CCursorManager.h"

#include <loki/Singleton.h>

#include "engine/app/WidgetManager.h"

namespace wv {
namespace gui {

void CCursorManager::CManagerApplication::SetCursorKind(int kind) {
    if (manager && manager->GetHost()) manager->GetHost()->SetCursorKind(kind);
}

void CCursorManager::CManagerApplication::GetMousePosition(int& x, int& y) const {
    x = manager ? manager->GetLastPointerX() : 0;
    y = manager ? manager->GetLastPointerY() : 0;
}

CCursorManager& CCursorManager::Instance() { return Loki::SingletonHolder<CCursorManager>::Instance(); }

void CCursorManager::SetCursor(int kind, bool force) {
    if (!application) return;
    // For example, requests 1, then 3, then 2 leave 3. A forced 0 starts the next move from the
    // arrow.
    if (force || kind > requested) requested = kind;
}

void CCursorManager::ApplyCursor() {
    if (application) application->SetCursorKind(requested);
}

void CCursorManager::GetMousePosition(int& x, int& y) const {
    x = 0;
    y = 0;
    if (application) application->GetMousePosition(x, y);
}

void SetCursor(int kind, bool force) { CCursorManager::Instance().SetCursor(kind, force); }

void ApplyCursor() { CCursorManager::Instance().ApplyCursor(); }

}  // namespace gui
}  // namespace wv
