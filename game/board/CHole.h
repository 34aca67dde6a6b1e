#pragma once
// One slot of a stripe, made for one shape id. The scripts decide whether a
// drop is legal and then insert the shape; the hole keeps no shape widget: it
// records that it is filled and the shape's colour, and its stripe paints a
// piece of the hole's own shape id in that colour into the stripe picture.
// A hole can be marked (reserved by the scripts; a marked hole refuses
// shapes), can carry a bonus token (a copy of the one it is given) and can
// flash between two colours to show where the carried shape fits. It draws
// only its flash (its shape's mask picture, tinted) and its children; the
// click on a hole is handled by its stripe.
#include <memory>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace lua {
class CLua;
}
}  // namespace wv

namespace k7 {

class CBonus;
class CShape;

class CHole : public wv::gui::CWidgetComposition {
public:
    // What is known of an inserted shape.
    enum InsertState { kNothingInserted = 0, kInserted = 1, kPainted = 2 };
    // The turn the flash is computed with: 6.283, a little short of 2 pi.
    static constexpr float kTurn = 6.283f;

    // A hole to be read back from a saved game: no bonus, no Lua machine.
    CHole();
    // An empty, unmarked hole for `shapeId` with a default bonus that is not
    // shown.
    explicit CHole(int shapeId);
    ~CHole() override;

    // The flash (when flashing), then the children.
    void Draw(Brisk::Graphics* g) override;
    // The children, then the flash's time and a pending stop.
    void UpdateF(float elapsed) override;
    // Neither the hole nor its children follow the pointer.
    void MouseMove(int px, int py) override;
    const std::string& GetTypeId() const override;

    // Fills the hole with the shape's colour, ends any flash and asks the
    // parent stripe to paint the piece. False (nothing changes) for a marked
    // or filled hole, a null shape or a shape of id -1. The shape's id is not
    // compared with the hole's: matching is the scripts' business.
    bool InsertShape(const std::shared_ptr<CShape>& shape);
    // Clears the mark (for good, also when the insert is refused), then
    // InsertShape.
    bool InsertShapeInMarked(const std::shared_ptr<CShape>& shape);
    void Mark() { mMarked = true; }
    bool IsMarked() const { return mMarked; }
    // True while no shape was inserted (also for a marked hole).
    bool Empty() const { return !mFilled; }
    int GetShapeID() const { return mShapeID; }
    Brisk::Color GetShapeColor() const { return mShapeColor; }

    // The current bonus (not owned): the default bonus until one was set,
    // null in a hole read back without one.
    CBonus* GetBonus() const { return mBonus.get(); }
    // Shows a copy of the bonus, centred in the hole, in place of the one
    // shown before. A failure shows "Cannot add widget to CHole!: " and the
    // reason; the hole keeps what it reached.
    void SetBonus(const CBonus* bonus);

    // Starts flashing between `a` and `b`, one cycle every `period` ms. A
    // running flash keeps its period and colours; a period below 1 ms starts
    // nothing (its phase could not be computed).
    void Flash(float period, const Brisk::Color& a, const Brisk::Color& b);
    // Ends the flash at once, or at the end of its current cycle.
    void StopFlash(bool now);
    bool IsFlashing() const { return mFlashPeriod != 0.0f; }
    // The flash colour at the current flash time: `a` at the start of each
    // cycle, close to `b` at its middle.
    Brisk::Color GetFlashColor() const;

    int GetInsertState() const { return mInsertState; }
    void SetInsertState(int state) { mInsertState = state; }
    void SetLua(wv::lua::CLua* machine) { mLua = machine; }
    wv::lua::CLua* GetLua() const { return mLua; }

    static const std::string kTypeId;  // "CHole"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    // Fields in the order the hole keeps them.
    std::shared_ptr<CBonus> mBonus;
    int mShapeID = -1;
    bool mFilled = false;
    bool mMarked = false;
    bool mSpare = false;  // read by nothing; saved games carry it
    int mInsertState = kNothingInserted;
    float mFlashTime = 0.0f;
    float mFlashPeriod = 0.0f;
    Brisk::Color mFlashMiddle = Brisk::Color(0, 0, 0, 255);
    Brisk::Color mFlashSwing = Brisk::Color(0, 0, 0, 255);
    bool mStopPending = false;
    float mStopTime = 0.0f;
    Brisk::Color mShapeColor = Brisk::Color(0, 0, 0, 255);
    wv::lua::CLua* mLua = nullptr;  // not owned
};

}  // namespace k7
