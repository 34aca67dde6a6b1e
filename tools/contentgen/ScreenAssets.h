#pragma once
#include "tools/contentgen/AssetSet.h"

namespace contentgen {

// The pieces of the menu screens (profiles, options, high scores): the
// slider's track and thumb, the check box (two cells: clear, checked), the
// edit field, the list back and its scroll bar (back, thumb and the two
// arrow buttons; the buttons are four-cell sheets like every button).
constexpr int kSliderTrackWidth = 320, kSliderTrackHeight = 24;
constexpr int kSliderThumbWidth = 28, kSliderThumbHeight = 40;
constexpr int kCheckboxCell = 36;
constexpr int kEditWidth = 320, kEditHeight = 40;
constexpr int kListBack = 192;
constexpr int kScrollWidth = 20, kScrollBackHeight = 96, kScrollThumbHeight = 32;

Canvas SliderTrack();
Canvas SliderThumb();
Canvas CheckboxSheet();
Canvas EditBack();
Canvas ListBack();
Canvas ScrollBack();
// `kind`: 0 the thumb, 1 the up arrow, 2 the down arrow.
Canvas ScrollButtonSheet(int kind);

void MakeScreenPieces(AssetSet& set);

}  // namespace contentgen
