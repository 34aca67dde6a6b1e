#pragma once
// A single-line text field: a background picture, a text in one font with a
// blinking cursor and a selection, keyboard editing, mouse placement and
// selection. Reports "activated" when it gains or loses the input focus and
// "text_changed" when its text changes. Texts are in the game's code page.
// Template keyword "edit_widget".
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/Justification.h"

namespace wv {
namespace gui {

class CImageWidget;

class CEditWidget : public CWidgetComposition {
public:
    // Colour slots; the selection colour is also the cursor's.
    enum Colors { color_text = 0, color_selected_text = 1, color_selection = 2 };

    // Virtual-key codes the edit handles, and the modifier bits it reads.
    static constexpr int kKeyBackspace = 0x08;
    static constexpr int kKeyEnd = 0x23;
    static constexpr int kKeyHome = 0x24;
    static constexpr int kKeyLeft = 0x25;
    static constexpr int kKeyRight = 0x27;
    static constexpr int kKeyDelete = 0x2E;
    static constexpr int kModifierCtrl = 1;
    static constexpr int kModifierShift = 4;
    // The cursor shows for the first half of every blink cycle.
    static constexpr float kBlinkCycle = 700.0f;
    static constexpr float kBlinkVisible = 350.0f;

    CEditWidget(const std::string& text, const CImage& background, const CFont& font, const CInsets& insets,
                const std::string& id, unsigned int layer);
    // Empty, without children (for archives).
    CEditWidget();
    explicit CEditWidget(const CLoader::CTemplate* t);
    ~CEditWidget() override;

    void Draw(Brisk::Graphics* g) override;
    void Update(float elapsed) override;
    const std::string& GetTypeId() const override;
    void Resize(float newWidth, float newHeight) override;
    void KeyChar(char character, int modifiers) override;
    void KeyDown(int keyCode, int modifiers) override;
    void MouseMove(int px, int py) override;
    void MouseDrag(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    // Keys "image", "insets", "text", "max_chars", "font", "color_text",
    // "color_selected_text", "color_selection", "active", "force_active",
    // "justification", then the composition's keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Replaces the text (cursor and selection are kept within it) and reports
    // "text_changed", also for the same text.
    void SetText(const std::string& text);
    const std::string& GetText() const { return text; }
    void SetColor(int slot, const Brisk::Color& color) { colors[slot] = color; }
    Brisk::Color GetColor(int slot) const;
    void SetJustification(justification::Justification j);
    // Takes or gives up the input focus (nothing while force active); reports
    // "activated" when that changes.
    void Activate(bool activate);
    bool IsActive() const { return active; }
    bool IsForceActive() const { return forceActive; }
    // Selects characters a to b - 1 (clamped and ordered).
    void SelectText(int a, int b);
    void SetCursorPos(int pos);
    int GetCursorPos() const { return cursor; }
    // The selection's ends as they were set: after a mouse drag the start
    // may lie after the end.
    int GetSelectionStart() const { return selectionStart; }
    int GetSelectionEnd() const { return selectionEnd; }
    bool HasSelection() const { return selectionStart != selectionEnd; }
    unsigned int GetMaxChars() const { return maxChars; }
    void SetMaxChars(unsigned int n) { maxChars = n; }
    float GetBlinkTime() const { return blinkTime; }
    int GetTextX() const { return textX; }
    int GetTextY() const { return textY; }
    const std::shared_ptr<CImageWidget>& GetBackground() const { return background; }

    static const std::string kTypeId;

private:
    void SetBackground(const std::shared_ptr<CImageWidget>& newBackground);
    void PlaceText();
    int Length() const { return int(text.size()); }
    int TextWidth(const std::string& part) const;
    // The character index under a point in the parent's coordinates.
    int CharacterAt(int px) const;
    // Moves the cursor and sets the selection as the arrow keys do.
    void MoveCursor(int to, bool extend);
    // The selected characters are SelectionLow() to SelectionHigh() - 1.
    int SelectionLow() const { return std::min(selectionStart, selectionEnd); }
    int SelectionHigh() const { return std::max(selectionStart, selectionEnd); }
    // Deletes the selection; the cursor goes to where it began.
    void DeleteSelection();
    void Changed();
    void KeepCursorInText();

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::string text;
    int textX = 0;
    int textY = 0;
    justification::Justification justification = justification::Left;
    CFont font;
    std::shared_ptr<CImageWidget> background;
    CInsets insets;
    bool active = false;
    bool forceActive = false;
    int cursor = 0;
    float blinkTime = 0.0f;
    int selectionStart = 0;
    int selectionEnd = 0;
    unsigned int maxChars = 0;
    bool mouseOver = false;
    bool selecting = false;
    std::map<int, Brisk::Color> colors;
};

}  // namespace gui
}  // namespace wv
