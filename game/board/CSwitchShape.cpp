/*
 * Gives a shape an id that cycles through mIDs. Update advances the index each period and rebuilds
 * the picture, OnPickupShape stops the cycling, and the first AddID sets the starting id.
 */
#include "game/board/CSwitchShape.h"

#include <algorithm>
#include <exception>

#include "game/board/BoardMessage.h"

namespace k7 {

const std::string CSwitchShape::kTypeId = "CSwitchShape";

CSwitchShape::CSwitchShape() = default;

// Starts as id −1 until AddID adds one.
CSwitchShape::CSwitchShape(float period, const Brisk::Color& color) : CShape(-1, color), mPeriod(period) {}

const std::string& CSwitchShape::GetTypeId() const { return kTypeId; }
const std::string& CSwitchShape::GetType() const { return kTypeId; }

int CSwitchShape::GetShapeID() const {
    // Falls back to the stored id while the index does not point into the list.
    if (mIDs.empty() || mCurrent < 0 || size_t(mCurrent) >= mIDs.size()) return mShapeID;
    return mIDs[size_t(mCurrent)];
}

bool CSwitchShape::IsEqualID(int id) const { return id == GetShapeID(); }

void CSwitchShape::OnPickupShape() { mSwitching = false; }

void CSwitchShape::Update(float elapsed) {
    if (mIDs.empty() || !mSwitching) return;
    mElapsed += elapsed;
    if (mElapsed > mPeriod) {
        // The time is reset rather than reduced, so any time past the period is dropped.
        mElapsed = 0.0f;
        ++mCurrent;
        if (mCurrent < 0 || size_t(mCurrent) >= mIDs.size()) mCurrent = 0;
        mShapeID = mIDs[size_t(mCurrent)];
        try {
            BuildImage();
        } catch (const std::exception& error) {
            ShowBoardMessage(std::string("Cannot set image on CSwitchShape") + error.what());
        }
    }
    CWidgetComposition::Update(elapsed);
}

void CSwitchShape::AddID(int id) {
    if (id == -1) return;
    if (std::find(mIDs.begin(), mIDs.end(), id) == mIDs.end()) mIDs.push_back(id);
    // Only the first id added redraws the shape; later ids just wait their turn.
    if (mIDs.size() != 1) return;
    mCurrent = 0;
    mShapeID = mIDs.front();
    ResetPicture();
    BuildImage();
}

}  // namespace k7
