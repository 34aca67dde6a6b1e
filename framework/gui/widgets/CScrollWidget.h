#pragma once
// A vertical scroll bar: a button at the top and one at the bottom that step
// the value by 1, a back picture between them where a press pages by the page
// size, and a thumb button that can be dragged; the wheel steps too. The
// value runs from 0 to maximum - page size, and the thumb's height shows the
// page size against the maximum. Every SetValue reports "value_changed" to
// the parent, also when the value stays; the reports of its own buttons go no
// further. Template keyword "scroll_widget".
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace gui {

class CButtonWidget;
class CImageWidget;

class CScrollWidget : public CWidgetComposition {
public:
    // Empty, without children (for archives).
    CScrollWidget();
    CScrollWidget(const CImage& backImage, const CImage& thumbImage, const CImage& topImage,
                  const CImage& bottomImage, const std::string& id, unsigned int layer);
    explicit CScrollWidget(const CLoader::CTemplate* t);
    ~CScrollWidget() override;

    const std::string& GetTypeId() const override;
    // Every child takes the width; the back fills the height between the two
    // buttons; the thumb is laid out again. A width of 0 resizes only the bar.
    void Resize(float newWidth, float newHeight) override;
    void MouseDrag(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseWheel(int delta) override;
    // Keys "back", "thumb_image", "top_button", "bottom_button", "max_value"
    // (10 when absent), "value" (0), "page_size" (1), then the composition's keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;
    // "pressed" from "top" steps up, from "bottom" down; "down" from "thumb"
    // starts a drag.
    void OnAction(const std::string& action, CBaseWidget* sender) override;

    // Limits the value to 0 .. maximum - page size (NaN counts as 0), moves
    // the thumb and reports.
    void SetValue(float newValue);
    float GetValue() const { return value; }
    // Scales the value so that the thumb keeps its relative place and keeps
    // the page size within the new maximum; a negative maximum counts as 0.
    // Neither lays the thumb out nor reports.
    void SetMaxValue(float newMaximum);
    float GetMaxValue() const { return maximum; }
    // Limited to 0 .. maximum; lays the thumb out.
    void SetPageSize(float newPageSize);
    float GetPageSize() const { return pageSize; }
    // The thumb's height and place for the page size and the value; with a
    // maximum of 0 the thumb fills the back.
    void UpdateThumb();

    const std::shared_ptr<CButtonWidget>& GetThumb() const { return thumb; }
    const std::shared_ptr<CButtonWidget>& GetTopButton() const { return topButton; }
    const std::shared_ptr<CButtonWidget>& GetBottomButton() const { return bottomButton; }
    const std::shared_ptr<CImageWidget>& GetBack() const { return back; }

    static const std::string kTypeId;
    static const std::string kActionValueChanged;

private:
    // Replaces the child in `slot` by a button made from the image.
    void SetButton(std::shared_ptr<CButtonWidget>& slot, const CImage& image, const std::string& childId);
    void SetBack(const CImage& image);
    // Sizes the bar to hold the two buttons and the taller of back and thumb.
    void FitToParts();
    // The thumb's y for the value.
    float ThumbY(float forValue) const;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::shared_ptr<CButtonWidget> thumb;
    std::shared_ptr<CButtonWidget> topButton;
    std::shared_ptr<CButtonWidget> bottomButton;
    std::shared_ptr<CImageWidget> back;
    // Thumb top minus pointer y, taken when the thumb is pressed.
    float dragOffset = 0.0f;
    float value = 0.0f;
    float maximum = 1.0f;
    float pageSize = 1.0f;
};

}  // namespace gui
}  // namespace wv
