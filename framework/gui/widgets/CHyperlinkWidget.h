#pragma once
// Clickable text: one underlined label whose colour follows the mouse
// (normal, over, pressed); reports "pressed" to its parent when the label is
// clicked. Template keyword "hyperlink_widget".
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CFont.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/Justification.h"

namespace wv {
namespace gui {

class CLabelWidget;

class CHyperlinkWidget : public CWidgetComposition {
public:
    enum States { normal = 0, over = 1, pressed = 2 };
    // The label's flags: fit_size, single_line and underline.
    static constexpr int kLabelFlags = 14;
    // Colour slots beyond this index are ignored (scripts pass any number).
    static constexpr int kMaxColorIndex = 63;

    CHyperlinkWidget(const CFont& font, const std::string& text, const std::string& id, unsigned int layer);
    // Empty, without children (for archives).
    CHyperlinkWidget();
    explicit CHyperlinkWidget(const CLoader::CTemplate* t);
    ~CHyperlinkWidget() override;

    void Draw(Brisk::Graphics* g) override;
    const std::string& GetTypeId() const override;
    // Never smaller than the label; places the label again.
    void Resize(float newWidth, float newHeight) override;
    void MouseMove(int px, int py) override;
    void MouseDrag(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    // Keys "font", "text", "color_normal", "color_over", "color_pressed",
    // "justification", then the composition's keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    void SetJustification(justification::Justification j);
    justification::Justification GetJustification() const { return justification; }
    // The list grows with black entries for an index past its end; the
    // label's current colour is not changed. Indices outside 0..kMaxColorIndex
    // are ignored.
    void SetColor(int state, const Brisk::Color& color);
    const std::vector<Brisk::Color>& GetColors() const { return colors; }
    int GetState() const { return state; }
    const std::shared_ptr<CLabelWidget>& GetLabel() const { return label; }

    static const std::string kTypeId;

private:
    void PlaceLabel();
    // Whether a point in the parent's coordinates lies on the label.
    bool HitsLabel(int px, int py) const;
    void ShowColor(int index);
    void SetLabel(const CFont& font, const std::string& text);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::vector<Brisk::Color> colors;
    std::shared_ptr<CLabelWidget> label;
    int state = normal;
    justification::Justification justification = justification::Left;
    bool mouseOver = false;
};

}  // namespace gui
}  // namespace wv
