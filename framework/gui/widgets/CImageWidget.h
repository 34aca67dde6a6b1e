#pragma once
// A widget that shows one image reference: pictures, backgrounds, animated
// decorations. Disabled when made, so that a plain picture never takes input
// from the widgets around it. Template keyword "image_widget".
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CImage.h"

namespace wv {
namespace gui {

class CImageWidget : public CBaseWidget {
public:
    // The image the resource manager has under `imageId`; the widget takes its size.
    CImageWidget(const std::string& imageId, const std::string& id, unsigned int layer);
    // A copy of `image`; the widget takes its size.
    CImageWidget(const CImage& image, const std::string& id, unsigned int layer);
    // Empty id, layer 0, no image, disabled: what an archive fills in.
    CImageWidget();
    // Empty id, layer 0, no image, disabled; then the template's keys.
    explicit CImageWidget(const CLoader::CTemplate* t);
    ~CImageWidget() override;

    void Draw(Brisk::Graphics* g) override;
    void Update(float elapsed) override;
    const std::string& GetTypeId() const override;
    // The image is resized too (truncated toward zero).
    void Resize(float newWidth, float newHeight) override;
    // Keys "image", "backward_animation", "mirrored", "stop_animation",
    // "box_image", "center_pos" (add only), "center_pos_x", "center_pos_y",
    // "angle" (degrees), "scale", "color", "source_rectangle", then the base keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Neither changes the widget's size.
    void SetImage(const std::string& imageId) { image.SetImage(imageId); }
    void SetImage(const CImage& newImage) { image = newImage; }
    CImage& GetImage() { return image; }
    const CImage& GetImage() const { return image; }

    static const std::string kTypeId;
    // Degrees to radians for the "angle" key: 3.1415 / 180, a little below
    // pi / 180, which the templates' angles are written for.
    static constexpr float kDegreesToRadians = 0.017452778f;

private:
    void StartDisabled();

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    CImage image;
};

}  // namespace gui
}  // namespace wv
