#pragma once
// One horizontal band of the play field: a row of holes drawn on a picture
// the stripe composes itself from random part pictures, with the holes cut
// out of it through their shapes' masks and decorated with the hole pictures
// and random hieroglyphs. The band scrolls sideways without end (the picture
// is drawn twice, side by side) and its holes ride along. A press or a
// release over an unmarked hole tells the scripts ("on_insert_shape_in_stripe"
// with the stripe and the hole); an inserted shape is painted into the
// picture for good. The stripe area moves stripes vertically and tells them
// when to run, slow down, stop, speed up (each speed-up reverses the
// direction) and freeze; it also starts their grey effect, a grey copy of
// the stripe fading in over it.
//
// The parts come from "properties\stripes.xml" (LoadStripeParts): table
// "stripe_part" (column "image", one row per part picture) and the first row
// of "stripe_hyeroglyphics" ("image": `split` glyphs of equal width side by
// side; "number" glyphs per hole along the top and as many along the bottom
// edge; "offset" pixels from those edges). The first part's size is the cell
// size: hole i owns the cell starting at x = i * part width.
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "engine/graphics/DDImage.h"
#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace lua {
class CLua;
}
}  // namespace wv

namespace k7 {

class CHole;

class CStripe : public wv::gui::CWidgetComposition {
public:
    enum State { kSpeedingUp = 0, kSlowingDown = 1, kRunning = 2, kStopped = 3, kIdle = 4, kFrozen = 5 };
    using HoleList = std::list<std::shared_ptr<CHole>>;

    // A stripe to be read back from a saved game.
    CStripe();
    // An idle stripe without holes, scrolling at `speed` pixels per second
    // once it runs (positive moves right).
    explicit CStripe(int speed);
    ~CStripe() override;

    void Draw(Brisk::Graphics* g) override;
    void UpdateF(float elapsed) override;
    // Both tell the scripts about an unmarked hole under the point; neither
    // passes the event on or takes it.
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    const std::string& GetTypeId() const override;

    // Appends the hole to the right of the last one (or where it stands, as
    // the first) and adds it as a child, with the stripe's Lua machine. A
    // hole that has a parent already (also one of this stripe) or a null one
    // is refused with "Error in InsertHole: " and the reason, and nothing
    // changes. The picture is not composed again.
    void InsertHole(const std::shared_ptr<CHole>& hole);
    // The same for a hole that scripts hand over: the stripe shares the owner
    // the hole already has; one without an owner is refused.
    void InsertHole(CHole* hole);
    // Null when the index is past the last hole.
    CHole* GetHole(unsigned int index) const;
    int EnumHoles() const { return int(mHoles.size()); }
    // -1 for a hole of another stripe.
    int GetHoleNumber(const CHole* hole) const;
    const HoleList& GetHoles() const { return mHoles; }
    // Every hole filled or marked (true without holes).
    bool IsFullStripe() const;
    void SetLua(wv::lua::CLua* machine) { mLua = machine; }
    wv::lua::CLua* GetLua() const { return mLua; }
    int GetSpeed() const { return mSpeed; }

    // Composes a new picture from random parts (nothing without holes or
    // parts), then paints the filled holes into it again.
    void GenerateImage();
    Brisk::DDImage& GetPicture() { return mPicture; }

    // Paints the hole's piece when it is inserted and not yet painted.
    void PaintHoleIfPending(CHole* hole);
    // Draws the border picture and the piece (the hole's shape id in the
    // inserted shape's colour) into the hole's cell. Without a border
    // picture name nothing is drawn and the hole counts as painted; with a
    // name the resources lack, nothing is drawn and it stays to be painted.
    void PaintHole(CHole* hole);

    void FlashHolesOfID(int id, float period, const Brisk::Color& a, const Brisk::Color& b);
    void StopFlashOfID(int id, bool now);
    // A hole of the id that is not filled; with `visibleOnly` it must also
    // lie wholly inside the stripe.
    bool HasFreeHoleOfID(int id, bool visibleOnly) const;
    int CountFreeHolesOfID(int id) const;

    void SetRunning() { mState = kRunning; }
    void Freeze() { mState = kFrozen; }
    // Slows to a stop over `ms` (at once for 0 or less); ignored while slowing.
    void StartSlowDown(float ms);
    // Turns round and speeds up to full speed over `ms` (at once for 0 or
    // less); ignored while speeding up. The turn comes with the first update
    // that moves the ramp on (or ends it), so a saved game written before it
    // still turns once read back.
    void StartSpeedUp(float ms);
    // Takes the colour and grey snapshots and fades the grey one in over
    // `ms` (at once for 0 or less). The effect advances only while the
    // stripe moves or may move (not idle, not frozen): a stripe frozen at the
    // end of play keeps the grey it has.
    void StartGrayEffect(float ms);

    int GetState() const { return mState; }
    float GetScrollOffset() const { return mScrollOffset; }
    bool IsGrayStarted() const { return mGrayStarted; }
    bool IsGrayDone() const { return mGrayDone; }
    Brisk::DDImage& GetGraySnapshot() { return mGraySnapshot; }
    Brisk::DDImage& GetColorSnapshot() { return mColorSnapshot; }

    static const std::string kTypeId;  // "CStripe"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    // The stripe-local starts of the two copies of the picture.
    void CopyStarts(float& left, float& right) const;
    // Sets the two copy positions for drawing (in the parent's coordinates).
    void ComputeCopyPositions();
    void PlaceHoles();
    // Draws the picture as it shows now into the colour snapshot and a grey
    // copy of it into the grey one.
    void TakeSnapshots();
    // The size GenerateImage gives the picture: a cell of the first part's
    // size per hole (nothing without holes or parts).
    std::pair<double, double> PictureSize() const;
    // Tells the scripts about an unmarked hole under the point.
    void ReportClick(int px, int py, int button);
    int PictureWidth() { return mPicture.GetWidth(); }

    // Fields in the order the stripe keeps them.
    int mState = kIdle;
    float mFirstCopyX = 0.0f;
    float mSecondCopyX = 0.0f;
    int mSpeed = 0;
    HoleList mHoles;
    float mScrollOffset = 0.0f;
    wv::lua::CLua* mLua = nullptr;  // not owned
    Brisk::DDImage mPicture;
    float mRampDuration = 0.0f;
    float mRampTime = 0.0f;
    float mGrayDuration = 0.0f;
    float mGrayTime = 0.0f;
    Brisk::DDImage mGraySnapshot;
    Brisk::DDImage mColorSnapshot;
    bool mGrayStarted = false;
    bool mGrayDone = false;
};

// Reads a stripe catalogue (a data path) into the process-wide one: the part
// pictures the resources have (the others are skipped) and the first glyph
// row. Without a glyph row it shows "Cannot add hyeroglyphics on stripe". A
// file that cannot be read throws the data table's text (a const char*) and
// leaves the catalogue as it was.
void LoadStripeParts(const std::string& file = "properties\\stripes.xml");
// Forgets the parts and glyphs; run before the resources go.
void PurgeStripeParts();
int GetStripePartCount();

}  // namespace k7
