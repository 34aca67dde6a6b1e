#pragma once

namespace wv {
namespace gui {
namespace justification {

// Placement of text in its width, as the drawing of justified text expects it.
enum Justification : int { Left = -1, Center = 0, Right = 1 };

}  // namespace justification
}  // namespace gui
}  // namespace wv
