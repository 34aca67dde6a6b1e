#pragma once
// A text in one font and one colour: lines split at line breaks or wrapped in
// the rectangle, justified, optionally underlined and optionally growing to
// fit. The text may refer to the string table ("$12") and follows a reload of
// it. Disabled when made, so a caption never takes input. Template keyword
// "label_widget".
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/data/CLocalString.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CFont.h"
#include "framework/gui/Justification.h"

namespace wv {
namespace gui {

class CLabelWidget : public CBaseWidget {
public:
    // Flag bits; "underline" is not offered to scripts.
    enum Flags {
        wrap_text = 1,
        fit_size = 2,
        single_line = 4,
        underline = 8,
    };

    // Empty, no font (for archives).
    CLabelWidget();
    CLabelWidget(const CFont& font, const std::string& text, int flags, const std::string& id, unsigned int layer);
    explicit CLabelWidget(const CLoader::CTemplate* t);
    ~CLabelWidget() override;

    void Draw(Brisk::Graphics* g) override;
    // Lays the text out again after a reload of the string table.
    void Update(float elapsed) override;
    const std::string& GetTypeId() const override;
    // With a font and fit_size the widget grows to its text (never shrinks
    // below the requested size).
    void Resize(float newWidth, float newHeight) override;
    // Keys "font", "wrap_text", "fit_size", "single_line" (add only), "color",
    // "justification", the base keys, then "text".
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Stores the text as its source (string references stay references),
    // expands it and lays it out.
    void SetText(const std::string& text);
    // The expanded text, cut at its first line break with single_line.
    const std::string& GetText() const { return shown; }
    const std::string& GetSourceText() const { return text.GetSource(); }
    void SetJustification(justification::Justification j) { justification = j; }
    justification::Justification GetJustification() const { return justification; }
    void SetColor(const Brisk::Color& c) { color = c; }
    const Brisk::Color& GetColor() const { return color; }
    // None of these lays the text out again.
    void SetFlags(int bits) { flags = bits; }
    int GetFlags() const { return flags; }
    void AddFlags(int bits) { flags |= bits; }
    void RemFlags(int bits) { flags &= ~bits; }
    const CFont& GetFont() const { return font; }
    const std::vector<std::string>& GetLines() const { return lines; }

    static const std::string kTypeId;

private:
    void StartDisabled();
    // Splits the current expansion into lines and resizes to the current size.
    void Layout();
    // The text as drawn: the expansion, cut at its first line break for one line.
    void UpdateShown();
    // The number of lines that wrapping the shown text at the label's width
    // makes (0 without wrap_text or a font): what drawing it costs.
    size_t WrappedLineCount() const;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    CLocalString text;
    // The expansion as shown (cut with single_line).
    std::string shown;
    std::vector<std::string> lines;
    Brisk::Color color = Brisk::Color(255, 255, 255, 255);
    int flags = 0;
    CFont font;
    justification::Justification justification = justification::Left;
};

}  // namespace gui
}  // namespace wv
