#pragma once
// A horizontal slider for values from 0 to 1: a track picture stretched as a
// frame, a thumb picture dragged along it between the left and right insets,
// and a caption centred above the slider. Every SetValue (a drag, a click on
// the track, a script or a template) reports "value_changed" to the parent,
// also when the value stays. Template keyword "slider_widget".
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/widgets/CImageWidget.h"

namespace wv {
namespace gui {

class CLabelWidget;

class CSliderWidget : public CWidgetComposition {
public:
    // The thumb: a left press on it starts a drag that moves the value; the
    // drag ends with a left release or a mouse move without a held button.
    class CThumbImage : public CImageWidget {
    public:
        // Empty, no picture (for archives).
        CThumbImage();
        CThumbImage(const CImage& image, const CInsets& insets);
        ~CThumbImage() override;

        void MouseMove(int px, int py) override;
        void MouseDrag(int px, int py) override;
        bool MouseDown(int px, int py, int button, int modifiers) override;
        void MouseUp(int px, int py, int button) override;

        bool IsDragging() const { return dragging; }

    private:
        friend class boost::serialization::access;
        template <class Archive>
        void serialize(Archive& ar, unsigned version);
        bool dragging = false;
        // Thumb x minus the pointer's x when the drag started.
        float dragOffset = 0.0f;
        // The pointer was over the thumb at the last move.
        bool pointerOver = false;
        CInsets insets;
    };

    // The track: a left click inside it, less the insets, sets the value
    // from the click's place. It never takes the press.
    class CSliderImage : public CImageWidget {
    public:
        // Empty, no picture (for archives).
        CSliderImage();
        CSliderImage(const CImage& image, const CInsets& insets);
        ~CSliderImage() override;

        bool MouseDown(int px, int py, int button, int modifiers) override;

    private:
        friend class boost::serialization::access;
        template <class Archive>
        void serialize(Archive& ar, unsigned version);
        CInsets insets;
    };

    // Empty, without children (for archives).
    CSliderWidget();
    CSliderWidget(const CImage& trackImage, const CImage& thumbImage, const CFont& font, const std::string& labelText,
                  const CInsets& insets, const std::string& id, unsigned int layer);
    explicit CSliderWidget(const CLoader::CTemplate* t);
    ~CSliderWidget() override;

    const std::string& GetTypeId() const override;
    // The track takes the new width (keeping its height); the thumb and the
    // caption are placed again.
    void Resize(float newWidth, float newHeight) override;
    // Keys "insets", "slider_image", "thumb_image", "label_font",
    // "label_text", "value" (the current value when absent),
    // "label_distance", "label_color", then the composition's keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Limits the value to 0..1 (NaN counts as 0), moves the thumb and reports.
    void SetValue(float newValue);
    float GetValue() const { return value; }
    void SetLabelColor(const Brisk::Color& color);
    // The gap between the caption's bottom and the slider's top.
    void SetLabelDistance(int distance);
    int GetLabelDistance() const { return labelDistance; }
    const CInsets& GetInsets() const { return insets; }
    const std::shared_ptr<CThumbImage>& GetThumb() const { return thumb; }
    const std::shared_ptr<CSliderImage>& GetTrack() const { return track; }
    const std::shared_ptr<CLabelWidget>& GetLabel() const { return label; }

    static const std::string kTypeId;
    static const std::string kActionValueChanged;

private:
    // Adds the track, the caption and the thumb, in this order.
    void AddParts();
    // The thumb's x for the current value.
    void PlaceThumb();
    // Centres the caption above the slider, outside its rectangle.
    void PlaceLabel();

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    float value = 0.0f;
    int labelDistance = 0;
    std::shared_ptr<CThumbImage> thumb;
    std::shared_ptr<CSliderImage> track;
    std::shared_ptr<CLabelWidget> label;
    CInsets insets;
};

}  // namespace gui
}  // namespace wv
