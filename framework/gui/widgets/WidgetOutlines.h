#pragma once
// Debug switches that the game sets from its configuration: when on, labels
// draw their rectangle in red and hyperlinks theirs in green.
namespace wv {
namespace gui {

inline bool g_ShowLabelOutlines = false;
inline bool g_ShowHyperlinkOutlines = false;

}  // namespace gui
}  // namespace wv
