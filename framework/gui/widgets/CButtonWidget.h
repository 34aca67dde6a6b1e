#pragma once
// A button: one of four state pictures with a centred caption on top. It
// reports "over", "down", "pressed" and "disabled" to its parent. Template
// keyword "button_widget".
#include <array>
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace gui {

class CImageWidget;
class CLabelWidget;

class CButtonWidget : public CWidgetComposition {
public:
    enum States { normal = 0, over = 1, pressed = 2, disabled = 3, state_count = 4 };
    // How SetText grows the button when the text does not fit.
    enum ExpandTypes { expand_center = 0, expand_right = 1, expand_none = 2, expand_left = 3 };

    // The image's width is cut into four cells, one per state.
    CButtonWidget(const CImage& image, const CFont& font, const std::string& text, const std::string& id,
                  unsigned int layer);
    // Empty, without children (for archives).
    CButtonWidget();
    explicit CButtonWidget(const CLoader::CTemplate* t);
    ~CButtonWidget() override;

    const std::string& GetTypeId() const override;
    // The label gets the size within the insets, every state picture the whole size.
    void Resize(float newWidth, float newHeight) override;
    // The state pictures' visibility belongs to the state: hiding the button
    // leaves its children alone.
    void OnHide(bool hidden) override;
    void MouseMove(int px, int py) override;
    void MouseDrag(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    // Keys "image" (four ids separated by single blanks, or one id cut into
    // four cells), "label_font", "label_text", "insets", the composition's
    // keys, "fit_text", "label_color", "label_color_disabled", "state".
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Shows the state's picture and label colour.
    void SetState(int newState);
    int GetState() const { return state; }
    // The disabled state (or back to normal); the widget's own flag stays.
    void DisableButton(bool disable) { SetState(disable ? disabled : normal); }
    // Sets the caption; a text wider than the room inside the insets grows
    // the button as `expand` says (ExpandTypes; any other value grows it to
    // the left); a button that grows also gains both vertical insets in
    // height.
    void SetText(const std::string& text, int expand);
    void SetHandCursor(bool on) { handCursor = on; }
    void SetInsets(const CInsets& newInsets) { insets = newInsets; }
    const CInsets& GetInsets() const { return insets; }
    void SetLabelColor(int forState, const Brisk::Color& color);
    const std::shared_ptr<CLabelWidget>& GetLabel() const { return label; }
    const std::shared_ptr<CImageWidget>& GetStateImage(int forState) const { return images[size_t(forState)]; }

    static const std::string kTypeId;

private:
    // Hides every state picture but the one given.
    void ShowPicture(int forState);
    void SetLabel(const CFont& font, const std::string& text);
    void SetStateImage(int forState, const std::shared_ptr<CImageWidget>& image);
    // Four pictures cut from one image's width.
    void CutImage(const CImage& image);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::shared_ptr<CLabelWidget> label;
    std::array<std::shared_ptr<CImageWidget>, state_count> images;
    int state = normal;
    CInsets insets;
    std::array<Brisk::Color, state_count> labelColors{};
    bool mouseOver = false;
    bool handCursor = true;
};

}  // namespace gui
}  // namespace wv
