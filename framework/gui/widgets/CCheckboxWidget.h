#pragma once
// A two-state check box: a box picture made of two halves side by side (the
// left one unchecked, the right one checked) and a caption beside it. A left
// click on the box or on the caption toggles the state and reports "checked"
// to the parent, in both directions; Check sets the state without a report.
//
// The caption is not a child of the check box but a sibling in the parent
// composition, so that it can lie outside the box and still get input. It is
// added to the parent with the check box and removed with it. A caption that
// overlaps the box (a negative distance) takes the same click as the box: the
// state then toggles twice and is reported twice.
// Template keyword "checkbox_widget".
#include <array>
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/widgets/CLabelWidget.h"

namespace wv {
namespace gui {

class CImageWidget;

class CCheckboxWidget : public CWidgetComposition {
public:
    enum Positions { pos_left = 0, pos_right = 1, pos_top = 2, pos_bottom = 3 };

    // The caption: forwards left clicks to its check box. It does nothing
    // without one, and takes no click while the check box is disabled.
    class CCheckboxLabel : public CLabelWidget {
    public:
        // Empty, no owner (for archives).
        CCheckboxLabel();
        CCheckboxLabel(CCheckboxWidget* owner, const CFont& font, const std::string& text);
        ~CCheckboxLabel() override;

        void MouseMove(int px, int py) override;
        void MouseDrag(int px, int py) override;
        bool MouseDown(int px, int py, int button, int modifiers) override;
        void MouseUp(int px, int py, int button) override;

        CCheckboxWidget* GetOwner() const { return owner; }

    private:
        friend class boost::serialization::access;
        template <class Archive>
        void serialize(Archive& ar, unsigned version);
        friend class CCheckboxWidget;
        // Not owned; cleared by the check box when it goes.
        CCheckboxWidget* owner = nullptr;
        // The pointer was over the caption at the last move.
        bool pointerOver = false;
    };

    static constexpr int kDefaultLabelDistance = 5;

    // Empty, without pictures or caption (for archives).
    CCheckboxWidget();
    CCheckboxWidget(const CImage& image, const CFont& font, const std::string& labelText, const std::string& id,
                    unsigned int layer);
    explicit CCheckboxWidget(const CLoader::CTemplate* t);
    // A caption that outlives the check box no longer reaches it.
    ~CCheckboxWidget() override;

    const std::string& GetTypeId() const override;
    // The caption follows the box.
    void MoveTo(float newX, float newY) override;
    // The caption joins the composition with the check box's layer, and leaves it with the check box.
    void OnAddedTo(CWidgetComposition* composition) override;
    void OnRemovedFrom(CWidgetComposition* composition) override;
    // Hides or shows the caption; the two pictures keep showing the state.
    void OnHide(bool hidden) override;
    void MouseMove(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    // Keys "image", "label_color", "label_font", "label_text",
    // "label_distance", "label_pos" ("left", "top", "bottom"; anything else
    // is right), then the composition's keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Sets the state without reporting it.
    void Check(bool on);
    bool IsChecked() const { return checked; }
    void SetLabelColor(const Brisk::Color& color);
    void SetLabelDistance(int distance);
    int GetLabelDistance() const { return labelDistance; }
    // A Positions value; any other value places the caption as pos_bottom.
    void SetLabelPos(int position);
    int GetLabelPos() const { return labelPosition; }
    // 0 the unchecked half, 1 the checked half.
    const std::shared_ptr<CImageWidget>& GetImage(int index) const { return images[size_t(index)]; }
    const std::shared_ptr<CCheckboxLabel>& GetLabel() const { return label; }

    static const std::string kTypeId;
    static const std::string kActionChecked;

private:
    // Sizes the box to one half of the picture and makes the two halves.
    void SetPicture(const CImage& image);
    void ShowState();
    // A click's toggle: sets the state and reports it.
    void SetCheckedAndReport(bool on);
    void PlaceLabel();
    // Gives the caption the check box's layer and adds it to the parent.
    void AttachLabel(CWidgetComposition* composition);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    bool checked = false;
    std::array<std::shared_ptr<CImageWidget>, 2> images;
    std::shared_ptr<CCheckboxLabel> label;
    int labelPosition = pos_right;
    int labelDistance = kDefaultLabelDistance;
    // The pointer was over the box at the last move.
    bool pointerOver = false;
};

}  // namespace gui
}  // namespace wv
