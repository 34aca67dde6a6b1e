#pragma once
// The wildcard shape: it matches every shape id and is drawn as a rotated
// scepter carrying a gem whose colour cycles through a list. Its id is always
// 1000; its plain picture (the definition of id 1000) is never drawn but gives
// the widget its size. While carried it hides the system pointer: the
// scepter's top-left corner serves as the pointer.
//
// The scepter and the gem are resource images named in the constants group
// "fill_shape" ("scepter_image", "sceptergem_image", and "scepter_angle" in
// degrees), read by LoadFillShapeImages. The gem is tinted once per colour for
// the whole run (the gem tint cache).
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "game/board/CShape.h"

namespace k7 {

class CFillShape : public CShape {
public:
    static constexpr int kShapeID = 1000;

    // A shape to be read back from a saved game.
    CFillShape();
    // `period`: milliseconds between two gem colours.
    explicit CFillShape(float period);

    // Draws the children, then the scepter and the gem in the current colour
    // (not the plain picture). Without the scepter or gem picture nothing of
    // the shape is drawn, and that is reported once.
    void Draw(Brisk::Graphics* g) override;
    // The children's update, then the colour cycle: once the period has
    // gathered (or more), the next colour of the list.
    void Update(float elapsed) override;
    // While carried, asks for the hidden pointer; not passed to children.
    void MouseMove(int px, int py) override;
    const std::string& GetTypeId() const override;

    // True for every id but -1.
    bool IsEqualID(int id) const override;
    // Put down: no longer carried, the arrow pointer again (forced, at once).
    void OnInsertShape() override;
    // Picked up: carried, the pointer hidden at once.
    void OnPickupShape() override;
    const std::string& GetType() const override;

    // Appends a gem colour (equal colours are not added); the first colour
    // becomes the shape's colour. Shows "Gem image not loaded!" and adds
    // nothing while the gem picture is missing.
    void AddColor(const Brisk::Color& color);
    // Makes the tinted gems that the colours of a shape read back from a
    // saved game lack.
    void RestoreGemImages();
    // The pixels of one tinted gem (0 without the gem picture).
    static int64_t GemPixels();

    const std::vector<Brisk::Color>& GetColors() const { return mColors; }
    bool IsCarried() const { return mCarried; }

    static const std::string kTypeId;  // "CFillShape"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    // Fields in the order saved games know them.
    std::vector<Brisk::Color> mColors;
    int mCurrent = 0;
    float mPeriod = 0.0f;
    float mElapsed = 0.0f;
    bool mCycling = true;
    bool mCarried = false;
};

// Reads the scepter and gem pictures (and the scepter angle) that are not read
// yet; run when loading has finished, after the constants and the resources.
void LoadFillShapeImages();

// Forgets the scepter and gem pictures and empties the gem tint cache; run at
// shutdown while the display still exists.
void ReleaseFillShapeImages();

}  // namespace k7
