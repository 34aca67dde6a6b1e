/*
 * Turns a text source into a drawn label: UpdateShown copies the text, cut to its first line with
 * single_line; Layout splits it at newlines into lines unless wrap_text is set, then Resize with
 * the current size lets fit_size grow the widget to what the font needs; Draw uses the lines, or
 * the whole shown text when wrapping. SetText runs Layout at once, Update only when the source
 * reports a change. Labels start disabled.
 */
#include "framework/gui/widgets/CLabelWidget.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "framework/gui/widgets/WidgetOutlines.h"

namespace wv {
namespace gui {

const std::string CLabelWidget::kTypeId = "CLabelWidget";

CLabelWidget::CLabelWidget() { StartDisabled(); }

CLabelWidget::CLabelWidget(const CFont& font_, const std::string& text_, int flags_, const std::string& id_,
                           unsigned int layer_)
    : CBaseWidget(id_, layer_), flags(flags_), font(font_) {
    StartDisabled();
    SetText(text_);
}

CLabelWidget::CLabelWidget(const CLoader::CTemplate* t) {
    StartDisabled();
    LoadFromTemplate(t);
}

CLabelWidget::~CLabelWidget() = default;

void CLabelWidget::StartDisabled() {
    disabled = true;
    OnDisable(true);
}

const std::string& CLabelWidget::GetTypeId() const { return kTypeId; }

void CLabelWidget::SetText(const std::string& newText) {
    text.Set(newText);
    Layout();
}

void CLabelWidget::UpdateShown() {
    shown = text.GetText();
    if (flags & single_line) {
        // Example: "ab\ncd" shows as "ab".
        const size_t lineBreak = shown.find('\n');
        if (lineBreak != std::string::npos) shown.erase(lineBreak);
    }
}

size_t CLabelWidget::WrappedLineCount() const {
    Brisk::Font* f = font.GetFont();
    // No font or no wrapping counts as 0 lines.
    if (!f || !(flags & wrap_text)) return 0;
    // A graphics object without a target, used only for measuring.
    Brisk::Graphics measure(nullptr);
    measure.SetFont(f);
    // The wrapped height grows by the line spacing once for every line after
    // the first: measured with spacings 1 and 0, the difference counts them.
    const int w = TruncateToInt(width);
    const int64_t apart = measure.GetWrappedStringHeight(w, shown, 1);
    const int64_t together = measure.GetWrappedStringHeight(w, shown, 0);
    // Example: three lines measured 52 and 50 high differ by 2, which gives 3; a negative
    // difference clamps to 0.
    return size_t(std::max<int64_t>(apart - together + 1, 0));
}

void CLabelWidget::Layout() {
    // With wrap_text the lines stay empty and Draw uses the shown text.
    lines.clear();
    const float w = width, h = height;
    UpdateShown();
    if (!(flags & wrap_text)) {
        size_t start = 0;
        for (;;) {
            const size_t lineBreak = shown.find('\n', start);
            if (lineBreak == std::string::npos) {
                // Example: "a\n\nb" gives "a", "" and "b"; a trailing newline adds an empty last
                // line.
                lines.push_back(shown.substr(start));
                break;
            }
            lines.push_back(shown.substr(start, lineBreak - start));
            start = lineBreak + 1;
        }
    }
    // Resizing to the current size lets fit_size grow the widget for the new text; it never
    // shrinks it.
    Resize(w, h);
}

void CLabelWidget::Update(float) {
    // Only the layout is redone: the source keeps its string references, so
    // every later reload reaches the label too.
    if (!text.IsChanged()) return;
    text.SetChanged(false);
    Layout();
}

void CLabelWidget::Resize(float newWidth, float newHeight) {
    Brisk::Font* f = font.GetFont();
    // Without a font or fit_size the size is taken as asked.
    if (f && (flags & fit_size)) {
        Brisk::Graphics measure(nullptr);
        measure.SetFont(f);
        float needWidth = 0.0f, needHeight = 0.0f;
        if (flags & wrap_text) {
            // Wrapped text keeps the asked width; only the height is measured for it.
            needHeight = float(measure.GetWrappedStringHeight(TruncateToInt(newWidth), shown, -1));
        } else {
            int widest = 0;
            for (const std::string& line : lines) widest = std::max(widest, measure.StringWidth(line));
            needWidth = float(widest);
            // Example: three lines with line spacing 18 need 54.
            needHeight = float(int(lines.size()) * f->GetLineSpacing());
        }
        newWidth = std::max(newWidth, needWidth);
        newHeight = std::max(newHeight, needHeight);
    }
    CBaseWidget::Resize(newWidth, newHeight);
}

void CLabelWidget::Draw(Brisk::Graphics* g) {
    Brisk::Font* f = font.GetFont();
    if (!f) return;
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    const int left = TruncateToInt(x), top = TruncateToInt(y);
    const int w = TruncateToInt(width), h = TruncateToInt(height);
    if (g_ShowLabelOutlines) {
        g->SetColor(Brisk::Color(255, 0, 0));
        g->DrawRect(left, top, w, h);
    }
    g->SetColor(color);
    g->SetFont(f);
    if (flags & wrap_text) {
        g->DrawWrappedString(Brisk::Rect(left, top, w, h), shown, -1, justification);
        return;
    }
    // A single line is centred: top 0, height 40, font height 16, descent 4 give baseline 24;
    // otherwise the first baseline is one font height below the top.
    int baseline = (flags & single_line) ? top + h / 2 + f->GetHeight() / 2 - f->GetDescent() : top + f->GetHeight();
    int startX = left;
    // Centre and right start at the middle or right edge; the justification passed with the string
    // aligns it to that point.
    if (justification == justification::Center) startX = left + w / 2;
    if (justification == justification::Right) startX = left + w;
    for (const std::string& line : lines) {
        g->DrawColoredString(line, startX, baseline, -1, justification, true);
        if (flags & underline) {
            // Colour codes in the line may have changed the colour.
            g->SetColor(color);
            // The underline is 1 pixel high, 3 below the baseline.
            g->FillRect(startX, baseline + 3, g->StringWidth(line), 1);
        }
        baseline += f->GetLineSpacing();
    }
}

void CLabelWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    std::string fontId;
    t->FindAttribute("font", fontId);
    font.SetFont(fontId);
    static const struct {
        const char* key;
        int flag;
    } kFlagKeys[] = {{"wrap_text", wrap_text}, {"fit_size", fit_size}, {"single_line", single_line}};
    for (const auto& k : kFlagKeys) {
        bool on = false;
        // Template flags are only added; the underline flag has no key.
        if (t->GetBoolValue(k.key, on) && on) flags |= k.flag;
    }
    // Colour and justification reset to white and left when their keys are missing.
    color = Brisk::Color(255, 255, 255, 255);
    t->GetColorValue("color", color);
    justification = justification::Left;
    t->GetJustificationValue("justification", justification);
    // The base keys are read before the text, so the Resize in Layout starts from the size they
    // set.
    CBaseWidget::LoadFromTemplate(t);
    std::string newText;
    t->FindAttribute("text", newText);
    SetText(newText);
}

}  // namespace gui
}  // namespace wv
