#pragma once
// The playing piece of the board: a widget showing the picture of one shape
// id, tinted with the shape's colour. Shapes ride on the pipeline, are carried
// by the cursor and go into holes or the discard; scripts make them and ask
// them for their id, colour and bonus score. Shapes are always held by
// shared pointers (in Lua too), never copied.
//
// Pictures are never drawn from the source image: each (shape id, colour) pair
// gets one tinted copy (BriskAppBase::CloneToDisplayImage), kept in a
// process-wide cache and shared by every shape of that pair. The source is the
// resource image that the shape definitions name as the id's "image".
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CWidgetComposition.h"

namespace Brisk {
class Image;
}

namespace k7 {

class CShape : public wv::gui::CWidgetComposition {
public:
    // A shape to be read back from a saved game: id -1, no picture.
    CShape();
    // Builds the picture unless the id is -1 (no shape: no picture, 0 x 0).
    CShape(int shapeId, const Brisk::Color& color);
    ~CShape() override;

    // Draws the picture at the shape's position, then the children.
    void Draw(Brisk::Graphics* g) override;
    const std::string& GetTypeId() const override;

    // ---- Virtual operations of shapes
    virtual int GetShapeID() const;
    // Whether the shape matches a hole made for `id`.
    virtual bool IsEqualID(int id) const;
    // The shape went into a hole (or was put down) and was picked up.
    virtual void OnInsertShape();
    virtual void OnPickupShape();
    // "CShape", "CSwitchShape" or "CFillShape".
    virtual const std::string& GetType() const;

    // What the shape draws; what is set on it shows on the shape.
    wv::gui::CImage& GetImage() { return mImage; }
    const wv::gui::CImage& GetImage() const { return mImage; }
    const Brisk::Color& GetShapeColor() const { return mColor; }
    // A free value for the scripts; 0 for a new shape.
    void SetBonusScore(float score) { mBonusScore = score; }
    float GetBonusScore() const { return mBonusScore; }
    // The tinted picture; empty while the shape has none.
    const std::shared_ptr<Brisk::Image>& GetTintedImage() const { return mTintedImage; }

    // Points the shape at the tinted picture of its id and colour, made and
    // cached when no shape of that pair made it yet, and sizes the widget to
    // it. Without a picture (no definition, no resource image, no
    // application) nothing changes. Also run after a shape was read back.
    void BuildImage();

    static const std::string kTypeId;  // "CShape"

protected:
    // Drops the picture: no tinted image, a fresh image reference, size 0 x 0.
    // Position, layer, parent, children and bonus score stay.
    void ResetPicture();

    // Fields in the order saved games know them (the tinted picture is made
    // again after reading).
    std::shared_ptr<Brisk::Image> mTintedImage;
    wv::gui::CImage mImage;
    int mShapeID = -1;
    Brisk::Color mColor;
    float mBonusScore = 0.0f;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

// The tinted picture of a shape id in a colour, from the shape image cache
// (made and cached on the first request of the pair); empty when the id has
// no picture. The particle system draws shapes with it.
std::shared_ptr<Brisk::Image> GetShapeImage(int shapeId, const Brisk::Color& color);
// The pixels the first request of the pair makes: 0 once it is cached, or
// when the id has no picture.
int64_t ShapeImagePixelsToMake(int shapeId, const Brisk::Color& color);

// Empties the shape image cache. Pictures still held by shapes stay alive with
// them; the next shape of a pair makes a fresh copy.
void PurgeShapes();

}  // namespace k7
