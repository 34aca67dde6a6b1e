/*
 * Keeps one process-wide bonus catalogue, filled from a data table by LoadBonuses and emptied by
 * PurgeBonuses, that maps bonus ids to picture ids and holds the shared glow settings and glow
 * picture. Each CBonus resolves its picture from that catalogue when it is built or copied, so the
 * catalogue has to be loaded first. UpdateF advances the age in milliseconds, which drives expiry,
 * the glow's turn and pulse, and the fade alpha that Draw then uses for both glow and picture.
 */
#include "game/board/CBonus.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "engine/base/TruncToInt.h"
#include "engine/graphics/Graphics.h"
#include "framework/data/CDataTable.h"
#include "game/board/BoardMessage.h"
#include "game/core/CConstantsStore.h"

namespace k7 {

const char* const CBonus::kBonusesFile = "properties\\bonuses.xml";
const std::string CBonus::kTypeId = "CBonus";

namespace {

struct BonusCatalogue {
    std::map<std::string, std::string> images;
    BonusGlowSettings glow;
    wv::gui::CImage glowImage;
};

BonusCatalogue& Catalogue() {
    static BonusCatalogue catalogue;
    return catalogue;
}

// (rand() mod 1000) / 1000: a fraction in [0, 1) in steps of 0.001.
float RandomFraction() { return float(std::rand() % 1000) * 0.001f; }

}  // namespace

const BonusGlowSettings& GetBonusGlowSettings() { return Catalogue().glow; }
wv::gui::CIntVector GetBonusGlowPictureSize() { return Catalogue().glowImage.GetImageSize(); }
const std::map<std::string, std::string>& GetBonusImages() { return Catalogue().images; }

void CBonus::LoadBonuses(const std::string& file) {
    BonusCatalogue& catalogue = Catalogue();
    wv::CDataTable table;
    table.AddTable("bonus_glow");
    for (const char* column : {"image", "min_rot_speed", "max_rot_speed", "min_scale", "max_scale", "scale_period"})
        table.AddColumn("bonus_glow", column, "");
    table.AddTable("bonus");
    table.AddColumn("bonus", "id", "none");
    table.AddColumn("bonus", "image", "");
    try {
        table.Load(file);
        for (int row = 0; row < table.GetRowCount("bonus"); ++row) {
            std::string id, image;
            table.GetRow("bonus", row, id, image);
            // emplace never overwrites, so a repeated id keeps its first picture, even across
            // repeated LoadBonuses calls unless PurgeBonuses runs between them.
            catalogue.images.emplace(id, image);
        }
        if (table.GetRowCount("bonus_glow") > 0) {
            std::string image, minRot, maxRot, minScale, maxScale;
            int period = 0;
            table.GetRow("bonus_glow", 0, image, minRot, maxRot, minScale, maxScale, period);
            BonusGlowSettings& glow = catalogue.glow;
            // Degrees per second become radians per second: 90 gives about 1.5707.
            glow.minRotationSpeed = float(CConstantsStore::ParseNumber(minRot)) * kDegreesToRadians;
            glow.maxRotationSpeed = float(CConstantsStore::ParseNumber(maxRot)) * kDegreesToRadians;
            glow.minScale = float(CConstantsStore::ParseNumber(minScale));
            glow.maxScale = float(CConstantsStore::ParseNumber(maxScale));
            glow.scalePeriod = period;
            catalogue.glowImage.SetImage(image);
            catalogue.glowImage.AddFlags(wv::gui::CImage::center_pos);
        }
    } catch (const char* text) {
        ShowBoardMessage(std::string("Error in bonuses.xml: ") + text);
    } catch (const std::exception& error) {
        ShowBoardMessage(std::string("Error in bonuses.xml: ") + error.what());
    }
}

void CBonus::PurgeBonuses() {
    BonusCatalogue& catalogue = Catalogue();
    catalogue.images.clear();
    catalogue.glow = BonusGlowSettings();
    catalogue.glowImage = wv::gui::CImage();
}

CBonus::CBonus() : CImageWidget(wv::gui::CImage(), "", 0) {}

CBonus::CBonus(float fadeIn, float fadeOut, float lifetime, const std::string& bonusId)
    : CImageWidget(wv::gui::CImage(), "", 0),
      mBonusID(bonusId),
      mEnabled(true),
      mLifetime(lifetime),
      mFadeIn(fadeIn),
      mFadeOut(fadeOut) {
    SetBonusImage();
    const BonusGlowSettings& glow = GetBonusGlowSettings();
    mGlowAngle = RandomFraction() * kTurn;
    // With the default limits (about 1.047 to 3.141 rad/s), a fraction of 0.5 gives about 2.094
    // rad/s before the random sign flip.
    mGlowSpeed = glow.minRotationSpeed + RandomFraction() * (glow.maxRotationSpeed - glow.minRotationSpeed);
    if (std::rand() % 2 == 0) mGlowSpeed = -mGlowSpeed;
    mGlowScale = glow.minScale;
}

// The base widget is built fresh rather than copied, which is why the picture is looked up again
// below.
CBonus::CBonus(const CBonus& other)
    : CImageWidget(wv::gui::CImage(), "", 0),
      mBonusID(other.mBonusID),
      mEnabled(other.mEnabled),
      mLifetime(other.mLifetime),
      mFadeIn(other.mFadeIn),
      mFadeOut(other.mFadeOut),
      mAge(other.mAge),
      mGlowAngle(other.mGlowAngle),
      mGlowSpeed(other.mGlowSpeed),
      mGlowScale(other.mGlowScale) {
    SetBonusImage();
}

CBonus::~CBonus() = default;

const std::string& CBonus::GetTypeId() const { return kTypeId; }

void CBonus::SetBonusImage() {
    const std::map<std::string, std::string>& images = GetBonusImages();
    if (images.empty()) {
        ShowBoardMessage("Call CBonus:LoadBonuses first!");
        return;
    }
    auto it = images.find(mBonusID);
    if (it != images.end()) CImageWidget::SetImage(it->second);
    // This also runs for an unknown id, so the widget takes the size of the picture it already
    // has.
    const wv::gui::CIntVector frame = GetImage().GetImageSize();
    Resize(float(frame.x), float(frame.y));
}

void CBonus::UpdateF(float elapsed) {
    mAge += elapsed;
    // Nothing sets mEnabled back to true, so an expired bonus stays hidden while its age keeps
    // growing.
    if (mAge > mLifetime) mEnabled = false;
    // Age is in milliseconds and speed in radians per second, so 0.001 converts between them; at
    // 2.094 rad/s a 16 ms step turns the glow about 0.0335 rad.
    mGlowAngle += elapsed * mGlowSpeed * 0.001f;

    // One pulse per period, starting at the largest scale. A period of 0 or
    // less (a catalogue row without one) holds the largest scale.
    const BonusGlowSettings& glow = GetBonusGlowSettings();
    float phase = 0.0f;
    if (glow.scalePeriod > 0)
        phase = float(Brisk::TruncToInt(mAge) % glow.scalePeriod) / float(glow.scalePeriod) * kTurn;
    mGlowScale = (std::cos(phase) + 1.0f) * (glow.maxScale - glow.minScale) * 0.5f + glow.minScale;

    // Between the fades nothing sets the alpha: it keeps the last fade-in
    // value. The fade-out test can only hold with a positive fade-out.
    Brisk::Color color = GetImage().GetColor();
    if (mAge < mFadeIn) {
        // This step is skipped when mFadeIn is 0, so there is no division by zero; a fade-in of
        // 500 at age 250 gives alpha 127.
        color.alpha = Brisk::TruncToInt(mAge / mFadeIn * 255.0f);
        GetImage().SetColor(color);
    }
    if (mFadeOut > 0.0f && mAge > mLifetime - mFadeOut && mAge <= mLifetime) {
        // Lifetime 5000, fade-out 1000, age 4500: 500 / 1000 * 255 truncates to 127.
        color.alpha = Brisk::TruncToInt((mLifetime - mAge) / mFadeOut * 255.0f);
        GetImage().SetColor(color);
    }
    CImageWidget::UpdateF(elapsed);
}

void CBonus::Draw(Brisk::Graphics* g) {
    if (!mEnabled) return;
    g->SaveState();
    {
        Brisk::GraphicsStateGuard restore(g);
        PrepareGraphics(g);
        g->SetDrawMode(1);
        // The glow picture is shared, so its colour and scale are overwritten for each bonus just
        // before it is drawn; taking the bonus's colour makes the glow fade with it.
        wv::gui::CImage& glow = Catalogue().glowImage;
        glow.SetColor(GetImage().GetColor());
        glow.SetScale(mGlowScale);
        glow.DrawRotatedCentered(g, width * 0.5f, height * 0.5f, mGlowAngle);
    }
    CImageWidget::Draw(g);
}

}  // namespace k7
