#pragma once
// A bonus token that the scripts put into a hole: a picture chosen by bonus
// id, fading in when it is made and out before its lifetime ends, drawn over a
// glow picture that every bonus shares and that turns and pulses behind it.
// A hole keeps its own copy of the bonus it is given.
//
// The bonus catalogue ("properties\bonuses.xml") names the picture of every
// bonus id (table "bonus": "id", default "none", and "image"; the first row of
// an id wins) and the glow's look (the first row of table "bonus_glow":
// "image", rotation speeds "min_rot_speed" and "max_rot_speed" in degrees per
// second, "min_scale", "max_scale", and "scale_period" in milliseconds). Until
// it is read the glow turns at 60 to 180 degrees per second and pulses between
// the scales 0.4 and 0.7 every 3000 ms, without a picture.
#include <map>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/widgets/CImageWidget.h"

namespace k7 {

class CBonus : public wv::gui::CImageWidget {
public:
    static const char* const kBonusesFile;  // "properties\\bonuses.xml"
    // Degrees to radians for the catalogue's glow speeds (a little under pi / 180).
    static constexpr float kDegreesToRadians = 0.017452778f;
    // One full turn as the glow's pulse and angle use it.
    static constexpr float kTurn = 6.283f;

    // Id "none", not enabled, every time and glow value 0, no picture: made
    // for reading back and as the default bonus of a new hole.
    CBonus();
    // A new bonus fading in: enabled, age 0, the picture of `bonusId` from the
    // catalogue, a random glow angle and a random glow speed between the
    // catalogue's limits, turning either way, at the smallest glow scale.
    CBonus(float fadeIn, float fadeOut, float lifetime, const std::string& bonusId);
    // Copies the bonus's own state (id, enabled, times, age, glow); the
    // picture is looked up again and the widget's position and colour start
    // fresh.
    CBonus(const CBonus& other);
    CBonus& operator=(const CBonus&) = delete;
    ~CBonus() override;

    // Nothing while not enabled; else the glow (additive, in the bonus's
    // colour, centred on the middle) under the picture.
    void Draw(Brisk::Graphics* g) override;
    // Ages the bonus, turns and pulses the glow and runs the fades.
    void UpdateF(float elapsed) override;
    const std::string& GetTypeId() const override;

    // Whether the bonus is still active (cleared for good once its age passes
    // the lifetime). Not the widget's input flag.
    bool IsEnabled() const { return mEnabled; }
    std::string GetBonusID() const { return mBonusID; }

    // Points the picture at the catalogue's image for the bonus id (kept when
    // the id is unknown) and sizes the widget to it. Before the catalogue is
    // read it shows "Call CBonus:LoadBonuses first!" and changes nothing.
    void SetBonusImage();

    float GetAge() const { return mAge; }
    float GetLifetime() const { return mLifetime; }
    float GetGlowAngle() const { return mGlowAngle; }
    float GetGlowSpeed() const { return mGlowSpeed; }
    float GetGlowScale() const { return mGlowScale; }

    // Reads a bonus catalogue (a data path) into the process-wide one. A file
    // that cannot be read shows "Error in bonuses.xml: " and the reader's
    // text; what was read before stays.
    static void LoadBonuses(const std::string& file = kBonusesFile);
    // Forgets the catalogue: no bonus pictures, the glow back to its defaults
    // and without a picture. Run when the resources go.
    static void PurgeBonuses();

    static const std::string kTypeId;  // "CBonus"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    // Fields in the order saved games know them.
    std::string mBonusID = "none";
    bool mEnabled = false;
    float mLifetime = 0.0f;
    float mFadeIn = 0.0f;
    float mFadeOut = 0.0f;
    float mAge = 0.0f;
    float mGlowAngle = 0.0f;
    float mGlowSpeed = 0.0f;  // radians per second, signed
    float mGlowScale = 0.0f;
};

// What the catalogue says of the glow (rotation speeds in radians per second).
struct BonusGlowSettings {
    float minRotationSpeed = 60.0f * CBonus::kDegreesToRadians;
    float maxRotationSpeed = 180.0f * CBonus::kDegreesToRadians;
    float minScale = 0.4f;
    float maxScale = 0.7f;
    int scalePeriod = 3000;
};
const BonusGlowSettings& GetBonusGlowSettings();
// The side of the glow's picture (its frame; 0 x 0 without one).
wv::gui::CIntVector GetBonusGlowPictureSize();
// The picture id of every bonus id read so far.
const std::map<std::string, std::string>& GetBonusImages();

}  // namespace k7
