#pragma once
// A shape that cycles its id through a list at a fixed period until it is
// picked up; from then on its id is frozen. Scripts add the ids before they
// place the shape. Before the first id it is a shape of id -1 (no picture).
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "game/board/CShape.h"

namespace k7 {

class CSwitchShape : public CShape {
public:
    // A shape to be read back from a saved game.
    CSwitchShape();
    // `period`: milliseconds between two switches.
    CSwitchShape(float period, const Brisk::Color& color);

    // Gathers the elapsed time; once more than the period has gathered,
    // moves to the next id of the list and shows its picture. Nothing at all
    // (not even the children's update) while the list is empty or switching
    // has stopped.
    void Update(float elapsed) override;
    const std::string& GetTypeId() const override;

    // The id at the current index (-1 while the list is empty).
    int GetShapeID() const override;
    bool IsEqualID(int id) const override;
    // Stops switching: the id stays as it is.
    void OnPickupShape() override;
    const std::string& GetType() const override;

    // Appends an id (-1 and ids listed already are not added). While the list
    // holds one id, the shape becomes a shape of that id: index 0, and a
    // fresh picture of that id and the shape's colour. The widget's place in
    // its composition, its position, children and bonus score stay.
    void AddID(int id);

    const std::vector<int>& GetIDs() const { return mIDs; }
    bool IsSwitching() const { return mSwitching; }

    static const std::string kTypeId;  // "CSwitchShape"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    // Fields in the order saved games know them.
    std::vector<int> mIDs;
    int mCurrent = 0;
    float mPeriod = 0.0f;
    float mElapsed = 0.0f;
    bool mSwitching = true;
};

}  // namespace k7
