#pragma once
// A button of an engine dialog: drawn from one stretchable frame picture
// (corners kept, edges and middle tiled), its label moving with the pressed
// offset. Without a frame picture it looks like a plain engine button.
#include "engine/app/ButtonWidget.h"

namespace Brisk {

class DialogButton : public ButtonWidget {
public:
    // The frame picture (may be null) and the listener are not owned.
    DialogButton(Image* frameImage, int id, ButtonListener* listener);

    void Paint(Graphics* g) override;

    Image* mFrameImage;
    int mPressedOffsetX = 1;
    int mPressedOffsetY = 1;
    int mLabelOffsetX = 0;
    int mLabelOffsetY = 0;
};

}  // namespace Brisk
