#pragma once
// The developer aids of the application object: the developer keys, the
// frame-rate, pointer and demo-time overlays drawn at the bottom right of
// every presented frame, screenshots, the image report and the video
// statistics. Keys reach it in developer mode (Ctrl+Alt+D) and, while a demo
// plays, always. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

namespace Brisk {

class BriskAppBase;
class DDImage;
class Font;

class DeveloperTools {
public:
    // Virtual-key codes of the developer keys.
    enum Key {
        KEY_SHIFT = 16,
        KEY_CONTROL = 17,
        KEY_ALT = 18,
        KEY_R = 82,
        KEY_F2 = 113,
        KEY_F3 = 114,
        KEY_F8 = 119,
        KEY_F10 = 121,
        KEY_F11 = 122,
    };
    enum OverlayKind { OVERLAY_FRAME_RATE = 0, OVERLAY_POINTER = 1 };
    static constexpr int kOverlayWidth = 50;
    static constexpr const char* kScreenshotFolder = "_screenshots";
    static constexpr const char* kReportFolder = "_dump";

    explicit DeveloperTools(BriskAppBase& app);
    ~DeveloperTools();
    DeveloperTools(const DeveloperTools&) = delete;
    DeveloperTools& operator=(const DeveloperTools&) = delete;

    // One key press; true when the key is consumed (it then reaches no widget).
    bool HandleDeveloperKey(int key);
    // There are no live source values to reload: says so and returns false.
    bool ReloadLiveValues();

    // Called for every frame drawn: before painting, the overlays that are on
    // get their pictures; after painting they go onto the screen image.
    void PrepareOverlays();
    void DrawOverlays();
    void UpdateFpsOverlay();
    void UpdatePointerOverlay(int x, int y);
    void UpdateDemoTimeOverlay();

    // The path written; empty when nothing was.
    std::string SaveScreenshot();
    bool WriteImageReport();
    // Builds the video statistics and shows them in a box; returns the text.
    std::string VideoStatsText();

    bool mOverlayOn = false;
    int mOverlayKind = OVERLAY_FRAME_RATE;

    int FramesPerSecond() const { return mFramesPerSecond; }
    // The texts the overlay pictures show now.
    const std::string& OverlayText() const { return mOverlay.text; }
    const std::string& DemoTimeText() const { return mDemoTime.text; }
    DDImage* OverlayImage() const { return mOverlay.image.get(); }
    DDImage* DemoTimeImage() const { return mDemoTime.image.get(); }

private:
    struct Overlay {
        std::unique_ptr<DDImage> image;
        std::string text;
    };
    // Makes the font and the picture when missing (the picture on the
    // application's display, 50 wide and the font's height + 4 high).
    void Prepare(Overlay& overlay, std::unique_ptr<Font>& font);
    // White text on black at (2, ascent).
    void Redraw(Overlay& overlay, Font* font, const std::string& text);
    void StartFrameRateTimer();

    BriskAppBase& mApp;
    Overlay mOverlay;   // frame rate or pointer position
    Overlay mDemoTime;  // the demo's remaining time
    std::unique_ptr<Font> mFrameRateFont;
    std::unique_ptr<Font> mPointerFont;
    std::unique_ptr<Font> mDemoTimeFont;
    uint32_t mFrameRateStart = 0;  // application clock, ms
    int mFrameCount = 0;
    int mFramesPerSecond = 0;
    bool mResetPending = false;
    uint32_t mLastDemoTimeRedraw = 0;
};

}  // namespace Brisk
