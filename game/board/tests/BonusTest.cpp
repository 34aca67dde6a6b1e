/*
 * Checks CBonus against a bonus catalogue written into the test's folder and read with
 * CBonus::LoadBonuses: which rows win, how the glow row is converted, and what happens on a
 * missing or broken catalogue. Each bonus takes its picture and size from the catalogue when it is
 * built. Repeated UpdateF calls then drive its alpha fades, lifetime, glow scale and angle. The
 * results are read back through getters or by drawing onto a canvas. Most tests call LoadCatalogue
 * before building a bonus; the error test builds one first on purpose.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "game/board/CBonus.h"
#include "game/board/tests/BoardFixture.h"

using k7::CBonus;

namespace boardtest {
namespace {

class Bonus : public BoardTest {
protected:
    // A catalogue with two rows for "coin" (the first wins) and the glow.
    void LoadCatalogue(const std::string& glowRow) {
        // The row without an id is filed under "none", as the first test's expected map shows; the
        // glow row is put first, before any bonus row.
        CBonus::LoadBonuses(WriteData("bonuses.xml", "<data>" + glowRow +
                                                         "<bonus id='coin' image='BONUS'/>"
                                                         "<bonus id='coin' image='GLOW'/>"
                                                         "<bonus image='GLOW'/>"
                                                         "</data>"));
    }
    // Rotation speed 90 at both ends, scale 0.5 to 1.5, and a 3000 ms period; the pulse test reads
    // its expected scales from these numbers.
    static constexpr const char* kGlow =
        "<bonus_glow image='GLOW' min_rot_speed='90' max_rot_speed='90' min_scale='0.5' max_scale='1.5' "
        "scale_period='3000'/>";
};

TEST_F(Bonus, CatalogueKeepsTheFirstRowOfAnIdAndConvertsTheGlow) {
    LoadCatalogue(kGlow);
    const std::map<std::string, std::string> expected = {{"coin", "BONUS"}, {"none", "GLOW"}};
    EXPECT_EQ(k7::GetBonusImages(), expected);
    const k7::BonusGlowSettings& glow = k7::GetBonusGlowSettings();
    // The row's 90 comes back multiplied by 0.017452778, so about 1.5708 per second.
    EXPECT_FLOAT_EQ(glow.minRotationSpeed, 90 * 0.017452778f);
    EXPECT_FLOAT_EQ(glow.maxScale, 1.5f);
    EXPECT_EQ(glow.scalePeriod, 3000);
    // A readable catalogue shows no message box.
    EXPECT_TRUE(Texts().empty());

    // The rect is the 6 x 4 size of "BONUS", taken from the first "coin" row; before any update
    // the glow scale is the row's minimum.
    CBonus bonus(0, 0, 1000, "coin");
    EXPECT_EQ(bonus.GetRect(), Brisk::FRect(0, 0, 6, 4));
    EXPECT_EQ(bonus.GetBonusID(), "coin");
    // Only the size of the speed is fixed here; its sign is not checked.
    EXPECT_FLOAT_EQ(std::abs(bonus.GetGlowSpeed()), 90 * 0.017452778f);
    EXPECT_FLOAT_EQ(bonus.GetGlowScale(), 0.5f);
    EXPECT_GE(bonus.GetGlowAngle(), 0.0f);
    EXPECT_LT(bonus.GetGlowAngle(), 6.283f);
}

// A bonus built before any catalogue shows a message and gets no picture; a later broken file also
// shows a message but leaves the earlier catalogue and glow settings as they were.
TEST_F(Bonus, ErrorsAreShownAndKeepWhatWasRead) {
    CBonus early(0, 0, 1000, "coin");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Call CBonus:LoadBonuses first!"});
    EXPECT_EQ(early.GetImage().GetImagePointer(), nullptr);

    LoadCatalogue(kGlow);
    CBonus::LoadBonuses(WriteData("broken.xml", "<nodata/>"));
    EXPECT_EQ(Texts().back(), "Error in bonuses.xml: Unable to locate 'data' XML node");
    // Two entries: "coin" and "none" from the first load.
    EXPECT_EQ(k7::GetBonusImages().size(), 2u);
    EXPECT_EQ(k7::GetBonusGlowSettings().scalePeriod, 3000);

    // An unknown id keeps the picture it has: none for a new bonus.
    CBonus unknown(0, 0, 1000, "gold");
    EXPECT_EQ(unknown.GetImage().GetImagePointer(), nullptr);
    // With no picture the rect stays 0 x 0.
    EXPECT_EQ(unknown.GetRect(), Brisk::FRect(0, 0, 0, 0));
}

// The first two arguments act as the fade-in and fade-out times (500 ms each) and the third as the
// lifetime (3000 ms). At 250 ms: 255 * 250 / 500 = 127.5, stored as 127. At 2750 ms, 250 ms before
// the end: 127 again.
TEST_F(Bonus, AlphaFadesInHoldsAndFadesOut) {
    LoadCatalogue(kGlow);
    CBonus bonus(500, 500, 3000, "coin");
    std::map<int, int> alphaAt;
    std::map<int, bool> enabledAt;
    for (int t = 10; t <= 3020; t += 10) {
        bonus.UpdateF(10);
        alphaAt[t] = bonus.GetImage().GetColor().alpha;
        enabledAt[t] = bonus.IsEnabled();
    }
    EXPECT_EQ(alphaAt[250], 127);
    EXPECT_EQ(alphaAt[490], 249);
    for (int t = 500; t <= 2500; t += 10) ASSERT_EQ(alphaAt[t], 249) << t;
    EXPECT_EQ(alphaAt[2750], 127);
    EXPECT_EQ(alphaAt[3000], 0);
    // The bonus is still enabled when its age equals the lifetime and turns off only on the first
    // update past it (3010).
    EXPECT_TRUE(enabledAt[3000]);
    EXPECT_FALSE(enabledAt[3010]);
    EXPECT_FALSE(enabledAt[3020]);
}

// A lifetime of 0 turns the bonus off on its first update. Zero fade times leave the alpha at 255
// with no division by them.
TEST_F(Bonus, ZeroTimesNeitherDivideNorFade) {
    LoadCatalogue(kGlow);
    CBonus dead(0, 0, 0, "coin");
    dead.UpdateF(10);
    EXPECT_FALSE(dead.IsEnabled());

    // Without fades the picture keeps its own alpha, also at the lifetime.
    CBonus plain(0, 0, 20, "coin");
    plain.UpdateF(10);
    plain.UpdateF(10);
    EXPECT_EQ(plain.GetImage().GetColor().alpha, 255);
    // Age 20 equals the lifetime 20, so the bonus is still enabled.
    EXPECT_TRUE(plain.IsEnabled());
}

// With a 3000 ms period the scale is 1.5 at 3000 and 6000 ms, 0.5 at 1500 ms and 1.0 at 750 ms, a
// quarter period in.
TEST_F(Bonus, GlowPulsesOncePerPeriodFromTheLargestScale) {
    LoadCatalogue(kGlow);
    CBonus bonus(0, 0, 10000, "coin");
    std::map<int, float> scaleAt;
    for (int t = 10; t <= 6000; t += 10) {
        bonus.UpdateF(10);
        scaleAt[t] = bonus.GetGlowScale();
    }
    EXPECT_FLOAT_EQ(scaleAt[3000], 1.5f);
    EXPECT_FLOAT_EQ(scaleAt[6000], 1.5f);
    EXPECT_NEAR(scaleAt[1500], 0.5f, 1e-6f);
    EXPECT_NEAR(scaleAt[750], 1.0f, 1e-3f);
    // The angle turns at the glow speed: 90 degrees per second.
    EXPECT_NEAR(std::abs(bonus.GetGlowSpeed()) * 6.0f, 6 * 90 * 0.017452778f, 1e-4f);

    // A row without a period holds the largest scale instead of dividing by 0.
    LoadCatalogue("<bonus_glow image='GLOW' min_scale='0.5' max_scale='1.5'/>");
    EXPECT_EQ(k7::GetBonusGlowSettings().scalePeriod, 0);
    bonus.UpdateF(10);
    EXPECT_FLOAT_EQ(bonus.GetGlowScale(), 1.5f);
}

// After 50 ms the original is half way through its 100 ms fade-in and has been moved. The copy has
// the same id, age, glow values and picture, but its rect is back at the origin and its alpha is
// 255.
TEST_F(Bonus, CopyKeepsTheBonusStateButNotTheWidgetState) {
    LoadCatalogue(kGlow);
    CBonus original(100, 100, 2000, "coin");
    original.UpdateF(50);
    original.MoveTo(30, 40);
    CBonus copy(original);
    EXPECT_EQ(copy.GetBonusID(), "coin");
    EXPECT_TRUE(copy.IsEnabled());
    EXPECT_FLOAT_EQ(copy.GetAge(), 50);
    EXPECT_FLOAT_EQ(copy.GetGlowAngle(), original.GetGlowAngle());
    EXPECT_FLOAT_EQ(copy.GetGlowSpeed(), original.GetGlowSpeed());
    EXPECT_EQ(copy.GetRect(), Brisk::FRect(0, 0, 6, 4));
    EXPECT_EQ(copy.GetImage().GetColor().alpha, 255);
    EXPECT_EQ(copy.GetImage().GetImagePointer(), original.GetImage().GetImagePointer());

    // A default bonus has the id "none" and starts disabled.
    CBonus blank;
    EXPECT_EQ(blank.GetBonusID(), "none");
    EXPECT_FALSE(blank.IsEnabled());
}

// A 100 ms lifetime. After 10 ms the glow is close to 1.5 x 8 = 12 pixels wide, centred on (23,
// 22), the middle of the picture at (20, 20). So it spans about 17..29 across and 16..28 down.
TEST_F(Bonus, DrawsTheGlowUnderThePictureOnlyWhileEnabled) {
    LoadCatalogue(kGlow);
    CBonus bonus(0, 0, 100, "coin");
    bonus.MoveTo(20, 20);
    bonus.UpdateF(10);  // glow at its largest (12 x 12 about the middle)
    shapetest::Canvas canvas(50, 50, 0xFF000000);
    bonus.Draw(canvas.g.get());
    const Brisk::Rect changed = canvas.Bounds();
    // The glow reaches beyond the 6 x 4 picture on every side.
    EXPECT_LT(changed.x, 20);
    EXPECT_LT(changed.y, 20);
    EXPECT_GT(changed.x + changed.width, 26);
    EXPECT_GT(changed.y + changed.height, 24);
    // (22, 21) lies inside the white 6 x 4 picture, which is drawn over the glow.
    EXPECT_TRUE(shapetest::Near(canvas.At(22, 21), 0xFFFFFFFFu));

    // Age 110 is past the lifetime of 100, so the bonus is off and the canvas stays untouched.
    bonus.UpdateF(100);
    shapetest::Canvas after(50, 50, 0xFF000000);
    bonus.Draw(after.g.get());
    EXPECT_EQ(after.Bounds(), Brisk::Rect());
}

}  // namespace
}  // namespace boardtest
