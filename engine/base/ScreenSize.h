#pragma once
// The game's screen: full screen or windowed, every frame is a picture of
// this many pixels, which the display scales to the window. What draws and
// what bounds drawing (the application, the saved-game budget) take it from
// here.

namespace Brisk {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

}  // namespace Brisk
