/*
 * Implements the single-line text field. The text is one string indexed by byte, and cursor,
 * selectionStart and selectionEnd are indices into it from 0 to its length; every edit path clamps
 * or resets them so they stay there. The key and mouse handlers change the text, cursor and
 * selection, then Changed places the text again and reports the change. PlaceText turns the font,
 * insets and justification into the text's origin textX and textY, which both CharacterAt and Draw
 * measure from. Update advances the blink clock only while the field is active, and Draw reads
 * that clock to show or hide the cursor.
 */
#include "framework/gui/widgets/CEditWidget.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CodePageCharacters.h"
#include "framework/gui/widgets/ReportToParent.h"

namespace wv {
namespace gui {

const std::string CEditWidget::kTypeId = "CEditWidget";

namespace {

// Defaults, used by the constructor and by LoadFromTemplate for any colour key that is missing.
const Brisk::Color kDefaultText(255, 255, 255, 255);
const Brisk::Color kDefaultSelectedText(64, 64, 64, 255);
const Brisk::Color kDefaultSelection(192, 192, 192, 255);

// Ctrl+Backspace and Ctrl+Delete stop at the characters this accepts.
bool IsWordBreak(char c) {
    const CharClass k = ClassifyCodePageChar(static_cast<unsigned char>(c));
    return k == CharClass::Blank || k == CharClass::Punctuation;
}

// KeyChar inserts only characters that are not classed as Other.
bool IsTypeable(char c) { return ClassifyCodePageChar(static_cast<unsigned char>(c)) != CharClass::Other; }

}  // namespace

CEditWidget::CEditWidget(const std::string& text_, const CImage& image, const CFont& font_, const CInsets& insets_,
                         const std::string& id_, unsigned int layer_)
    : CWidgetComposition(id_, layer_), text(text_), font(font_), insets(insets_) {
    auto back = std::make_shared<CImageWidget>(image, "", 0);
    back->GetImage().AddFlags(CImage::box_image);
    SetBackground(back);
    colors[color_text] = kDefaultText;
    colors[color_selected_text] = kDefaultSelectedText;
    colors[color_selection] = kDefaultSelection;
    const Brisk::Font* f = font.GetFont();
    // The height is the font's height plus its descent; without a font the background's height is
    // used.
    Resize(background->GetRect().width,
           f ? float(f->GetDescent() + f->GetHeight()) : background->GetRect().height);
}

CEditWidget::CEditWidget() = default;

CEditWidget::CEditWidget(const CLoader::CTemplate* t) {
    // The field has a background even when t is null and LoadFromTemplate returns at once.
    SetBackground(std::make_shared<CImageWidget>(CImage(), "", 0));
    LoadFromTemplate(t);
    PlaceText();
}

CEditWidget::~CEditWidget() = default;

const std::string& CEditWidget::GetTypeId() const { return kTypeId; }

void CEditWidget::SetBackground(const std::shared_ptr<CImageWidget>& newBackground) {
    if (background) RemoveWidget(background.get());
    background = newBackground;
    AddWidget(background);
}

Brisk::Color CEditWidget::GetColor(int slot) const {
    auto it = colors.find(slot);
    // A slot that was never set reads as opaque black.
    return it == colors.end() ? Brisk::Color(0, 0, 0, 255) : it->second;
}

int CEditWidget::TextWidth(const std::string& part) const {
    Brisk::Font* f = font.GetFont();
    // Without a font every width is 0, so every mouse position maps to index 0.
    return f ? f->StringWidth(part) : 0;
}

void CEditWidget::PlaceText() {
    const Brisk::Font* f = font.GetFont();
    if (!f) return;
    const float areaWidth = width - insets.left - insets.right;
    const float areaHeight = height - insets.top - insets.bottom;
    const float w = float(TextWidth(text));
    // Right justification keeps 2 pixels clear of the right inset, the width of the cursor bar.
    if (justification == justification::Center)
        textX = TruncateToInt((areaWidth - w) * 0.5f + insets.left);
    else if (justification == justification::Right)
        textX = TruncateToInt(areaWidth + insets.left - w - 2.0f);
    else
        textX = TruncateToInt(insets.left);
    // The baseline sits the font's descent above the bottom inset: with height 30 and insets top 4
    // and bottom 6 the area is 20 high, so textY is 24 minus the descent.
    textY = TruncateToInt(insets.top + areaHeight) - f->GetDescent();
}

void CEditWidget::Resize(float newWidth, float newHeight) {
    CWidgetComposition::Resize(newWidth, newHeight);
    if (background) background->Resize(newWidth, newHeight);
    PlaceText();
}

void CEditWidget::SetJustification(justification::Justification j) {
    justification = j;
    PlaceText();
}

void CEditWidget::KeepCursorInText() {
    // A shorter text must not leave the cursor or the selection past its end.
    // Each end on its own: a dragged selection may run backwards.
    cursor = std::clamp(cursor, 0, Length());
    selectionStart = std::clamp(selectionStart, 0, Length());
    selectionEnd = std::clamp(selectionEnd, 0, Length());
}

void CEditWidget::SetText(const std::string& newText) {
    text = newText;
    KeepCursorInText();
    // Reports before PlaceText runs, while Changed places the text first and reports after.
    ReportToParent(this, "text_changed");
    PlaceText();
}

void CEditWidget::Changed() {
    PlaceText();
    ReportToParent(this, "text_changed");
}

void CEditWidget::Activate(bool activate) {
    if (forceActive) return;
    // Reports only on a change, but `active` is assigned on every call.
    if (activate != active) ReportToParent(this, "activated");
    active = activate;
    if (!active) {
        selecting = false;
        // Losing focus collapses the selection onto the cursor and ends any drag.
        selectionStart = selectionEnd = cursor;
    }
}

void CEditWidget::SelectText(int a, int b) {
    a = std::clamp(a, 0, Length());
    b = std::clamp(b, 0, Length());
    if (a > b) std::swap(a, b);
    selectionStart = a;
    selectionEnd = b;
    // A cursor already on either end stays there; otherwise it goes to the upper end.
    if (cursor != a && cursor != b) cursor = b;
}

void CEditWidget::SetCursorPos(int pos) {
    cursor = std::clamp(pos, 0, Length());
    blinkTime = 0.0f;
}

void CEditWidget::Update(float elapsed) {
    CWidgetComposition::Update(elapsed);
    if (!active) return;
    blinkTime += elapsed;
    // Wraps into the cycle and drops the fraction: 705.3 becomes 705 % 700 = 5.
    if (blinkTime > kBlinkCycle) blinkTime = float(TruncateToInt(blinkTime) % int(kBlinkCycle));
}

void CEditWidget::MoveCursor(int to, bool extend) {
    // With no selection both ends sit on the cursor, so the anchor is the cursor itself.
    if (!HasSelection()) selectionStart = selectionEnd = cursor;
    // The anchor is the end away from the cursor: with a selection 2 to 5 and the cursor at 5, the
    // anchor is 2, and Shift+Left then gives 2 to 4.
    const int anchor = cursor == selectionStart ? selectionEnd : selectionStart;
    cursor = std::clamp(to, 0, Length());
    blinkTime = 0.0f;
    if (extend) {
        selectionStart = std::min(anchor, cursor);
        selectionEnd = std::max(anchor, cursor);
    } else {
        selectionStart = selectionEnd = cursor;
    }
}

void CEditWidget::DeleteSelection() {
    // Works on the ordered ends, so a selection dragged backwards is deleted the same way.
    const int low = SelectionLow(), high = SelectionHigh();
    text.erase(size_t(low), size_t(high - low));
    // The cursor sits at one end of the selection: it goes to where the
    // selection began in the text.
    if (cursor >= high)
        cursor -= high - low;
    else if (cursor > low)
        cursor = low;
    // Keeps the cursor inside the shorter text as well.
    cursor = std::clamp(cursor, 0, Length());
    selectionStart = selectionEnd = cursor;
}

void CEditWidget::KeyDown(int keyCode, int modifiers) {
    if (!active) return;
    const bool shift = (modifiers & kModifierShift) != 0;
    const bool ctrl = (modifiers & kModifierCtrl) != 0;
    switch (keyCode) {
        case kKeyLeft: MoveCursor(cursor - 1, shift); break;
        case kKeyRight: MoveCursor(cursor + 1, shift); break;
        case kKeyHome: MoveCursor(0, shift); break;
        case kKeyEnd: MoveCursor(Length(), shift); break;
        // Any selection is deleted first, in place of a single character.
        case kKeyBackspace: {
            if (HasSelection()) {
                DeleteSelection();
                Changed();
                break;
            }
            if (cursor == 0 || text.empty()) break;
            // Ctrl walks back to the nearest break and deletes it too: in "ab cd" with the cursor
            // at 5, `from` stops at the blank at 2 and "ab" remains.
            int from = cursor - 1;
            if (ctrl) {
                while (from > 0 && !IsWordBreak(text[size_t(from)])) --from;
            }
            text.erase(size_t(from), size_t(cursor - from));
            cursor = from;
            selectionStart = selectionEnd = cursor;
            Changed();
            break;
        }
        case kKeyDelete: {
            if (HasSelection()) {
                DeleteSelection();
                Changed();
                break;
            }
            if (cursor >= Length()) break;
            // Ctrl deletes up to the next break and keeps it: in "ab cd" with the cursor at 0,
            // `to` stops at 2 and " cd" remains.
            int to = cursor + 1;
            if (ctrl) {
                while (to < Length() && !IsWordBreak(text[size_t(to)])) ++to;
            }
            text.erase(size_t(cursor), size_t(to - cursor));
            selectionStart = selectionEnd = cursor;
            Changed();
            break;
        }
        default:
            break;
    }
}

void CEditWidget::KeyChar(char character, int) {
    if (!active || !IsTypeable(character)) return;
    const bool hadSelection = HasSelection();
    if (hadSelection) DeleteSelection();
    // A text already at or beyond the limit (set by a script) takes nothing more.
    if (maxChars != 0 && text.size() >= maxChars) {
        // The selection was already deleted, so that change still has to be reported.
        if (hadSelection) Changed();
        return;
    }
    text.insert(size_t(cursor), 1, character);
    ++cursor;
    blinkTime = 0.0f;
    selectionStart = selectionEnd = cursor;
    Changed();
}

int CEditWidget::CharacterAt(int px) const {
    // d is the distance from the text's left end in the parent's coordinates; a point at or left
    // of it maps to index 0.
    const int d = px - (TruncateToInt(x) + textX);
    if (d <= 0) return 0;
    int result = 0;
    int before = 0;
    for (int i = 0; i < Length(); ++i) {
        const int through = TextWidth(text.substr(0, size_t(i) + 1));
        // The boundary after a character lies 5 pixels right of that character's middle. With
        // characters 10 wide and d 20: after index 0 the bound is 10, so result becomes 1; after
        // index 1 it is 15 + 5 = 20, so result becomes 2; after index 2 it is 30, so result stays
        // 2.
        if (d >= (before + through) / 2 + 5) result = i + 1;
        before = through;
    }
    return result;
}

void CEditWidget::MouseMove(int px, int py) {
    mouseOver = Inside(float(px), float(py));
    if (mouseOver || selecting) CCursorManager::Instance().SetCursor(3, false);
}

bool CEditWidget::MouseDown(int px, int py, int button, int modifiers) {
    mouseOver = Inside(float(px), float(py));
    // A press outside the field gives up the focus, and one inside takes it.
    Activate(mouseOver);
    selecting = false;
    // The cursor moves only on a left press inside, and only if the field became active, which
    // force active also allows.
    if (button == 0 && mouseOver && active) {
        selecting = true;
        // Moving the cursor starts its blink cycle again, for a click as for
        // a key: the cursor shows at once where the player clicked, never in
        // the dark half of the cycle.
        MoveCursor(CharacterAt(px), (modifiers & kModifierShift) != 0);
    }
    // Always false, so the press is not marked as taken.
    return false;
}

void CEditWidget::MouseDrag(int px, int py) {
    if (!selecting || !active) return;
    mouseOver = Inside(float(px), float(py));
    const int old = cursor;
    cursor = std::clamp(CharacterAt(px), 0, Length());
    blinkTime = 0.0f;
    // The end the cursor was at follows it and the other stays, as they
    // fall: the start may end up after the end.
    if (old == selectionStart)
        selectionStart = cursor;
    else
        selectionEnd = cursor;
}

void CEditWidget::MouseUp(int px, int py, int) {
    mouseOver = Inside(float(px), float(py));
    // A release outside the field, also at the end of a drag, gives up the focus.
    Activate(mouseOver);
    selecting = false;
}

void CEditWidget::Draw(Brisk::Graphics* g) {
    CWidgetComposition::Draw(g);
    g->SaveState();
    Brisk::GraphicsStateGuard outer(g);
    g->TranslateF(x, y);
    Brisk::Font* f = font.GetFont();
    if (!f) return;
    g->SaveState();
    Brisk::GraphicsStateGuard inner(g);
    g->SetFont(f);
    // The selection bar and the cursor both start 4 pixels below the top inset.
    const int top = TruncateToInt(insets.top + 4.0f);
    const int barHeight = TruncateToInt(height - insets.bottom - 8.0f);
    if (active && HasSelection()) {
        const int low = SelectionLow(), high = SelectionHigh();
        const std::string before = text.substr(0, size_t(low));
        const std::string selected = text.substr(size_t(low), size_t(high - low));
        const std::string after = text.substr(size_t(high));
        const int wBefore = TextWidth(before), wSelected = TextWidth(selected);
        int left = wBefore + textX, barWidth = wSelected;
        // The text cursor at the bar's left edge stands in front of it.
        if (low == cursor) {
            left += 2;
            barWidth -= 2;
        }
        // The bar is filled first and the selected part drawn last, so its text lies over the bar.
        g->SetColor(GetColor(color_selection));
        g->FillRect(left, top, barWidth, barHeight);
        g->SetColor(GetColor(color_text));
        g->DrawColoredString(before, textX, textY, -1, -1, true);
        g->SetColor(GetColor(color_text));
        g->DrawColoredString(after, wBefore + wSelected + textX, textY, -1, -1, true);
        g->SetColor(GetColor(color_selected_text));
        g->DrawColoredString(selected, wBefore + textX, textY, -1, -1, true);
    } else {
        g->SetColor(GetColor(color_text));
        g->DrawColoredString(text, textX, textY, -1, -1, true);
    }
    // The cursor, a bar 2 pixels wide in the selection colour, shows only in the first part of
    // each blink cycle.
    if (active && blinkTime < kBlinkVisible) {
        g->SetColor(GetColor(color_selection));
        g->FillRect(TextWidth(text.substr(0, size_t(cursor))) + textX, top, 2, barHeight);
    }
}

void CEditWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    std::string imageId;
    t->FindAttribute("image", imageId);
    auto back = std::make_shared<CImageWidget>(imageId, "", 0);
    back->GetImage().AddFlags(CImage::box_image);
    SetBackground(back);
    t->GetInsetsValue("insets", insets);
    std::string newText;
    if (t->FindAttribute("text", newText)) {
        text = newText;
        // A new text from the template can be shorter than the old one, so the cursor and the
        // selection are clamped to it.
        KeepCursorInText();
    }
    t->GetAbsIntValue("max_chars", maxChars);
    std::string fontId;
    t->FindAttribute("font", fontId);
    font.SetFont(fontId);
    const Brisk::Font* f = font.GetFont();
    // Sized here, after the font is known, as the constructor sizes the field.
    Resize(background->GetRect().width, f ? float(f->GetDescent() + f->GetHeight()) : background->GetRect().height);

    Brisk::Color c = kDefaultText;
    t->GetColorValue("color_text", c);
    colors[color_text] = c;
    c = kDefaultSelectedText;
    t->GetColorValue("color_selected_text", c);
    colors[color_selected_text] = c;
    c = kDefaultSelection;
    t->GetColorValue("color_selection", c);
    colors[color_selection] = c;

    bool flag = false;
    // Read before force_active, so a force-active template ends up active whatever "active" says.
    if (t->GetBoolValue("active", flag)) active = flag;
    if (t->GetBoolValue("force_active", flag)) {
        forceActive = flag;
        if (flag) active = true;
    }
    // The justification goes back to Left whenever the template has no such key.
    justification = justification::Left;
    t->GetJustificationValue("justification", justification);
    PlaceText();
    CWidgetComposition::LoadFromTemplate(t);
}

}  // namespace gui
}  // namespace wv
