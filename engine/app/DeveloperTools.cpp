/*
 * Carries out the developer keys and keeps the overlay pictures. HandleDeveloperKey switches on
 * the virtual-key code and reads the modifier keys from the widget manager. PrepareOverlays
 * rebuilds the overlays and DrawOverlays pastes them; both read mOverlayOn and mOverlayKind, which
 * F3 sets. The frame-rate and pointer figures share one picture, mOverlay, each with its own font
 * made on first use, and the demo time has a picture of its own. Screenshot, image report and
 * video statistics run at once when their key is pressed.
 */
#include "engine/app/DeveloperTools.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <vector>

#include "engine/app/BriskAppBase.h"
#include "engine/app/ImageReport.h"
#include "engine/app/Screenshots.h"
#include "engine/base/Profiler.h"
#include "engine/base/StringUtils.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SysFont.h"
#include "platform/MessageBox.h"

namespace Brisk {

namespace {

// The one-second window of the frame-rate figure.
constexpr uint32_t kFrameRateWindowMs = 1000;

}  // namespace

DeveloperTools::DeveloperTools(BriskAppBase& app) : mApp(app) {}

DeveloperTools::~DeveloperTools() = default;

// ---------------------------------------------------------------- keys

bool DeveloperTools::HandleDeveloperKey(int key) {
    WidgetManager* manager = mApp.GetWidgetManager();
    const bool shift = manager->IsKeyDown(KEY_SHIFT);
    const bool ctrl = manager->IsKeyDown(KEY_CONTROL);
    const bool alt = manager->IsKeyDown(KEY_ALT);
    // R, F2 and F3 return false and so still reach the widgets. F8, F10 and F11 are consumed.
    switch (key) {
        case KEY_R:
            if (alt) {
                ReloadLiveValues();
                manager->ClearKeyTable();
            }
            return false;
        case KEY_F2:
            // The stopwatch: the first press starts it, the second shows the time between.
            if (ProfilerActive()) {
                ProfilerStop();
                mApp.ShowMessageBox(ProfilerResultText(), "Perf Results");
                mApp.RestartElapsed();
            } else {
                mApp.RestartElapsed();
                ProfilerStart(false);
            }
            return false;
        case KEY_F3:
            if (shift) {
                mOverlayOn = true;
                // Shift cycles the kind from 0 to 1 and back to 0, and always turns the overlay
                // on. Plain F3 toggles it.
                mOverlayKind = mOverlayKind + 1 > OVERLAY_POINTER ? OVERLAY_FRAME_RATE : mOverlayKind + 1;
            } else {
                mOverlayOn = !mOverlayOn;
            }
            manager->InvalidateAll();
            if (mOverlayOn) {
                StartFrameRateTimer();
                mFrameCount = 0;
                mFramesPerSecond = 0;
                // With the reset pending, the next UpdateFpsOverlay draws "FPS: 0" at once instead
                // of waiting up to a full window.
                mResetPending = true;
            }
            return false;
        case KEY_F8:
            if (shift) {
                // Re-initialises the display with the 3D mode flipped, then asks for the mode
                // again, so the box reports what resulted.
                mApp.InitDirectDraw(!mApp.Is3DAccelerated(), true);
                mApp.ShowMessageBox(FormatString("3D-Mode: %s", mApp.Is3DAccelerated() ? "ON" : "OFF"),
                                    "Mode Switch");
            } else {
                VideoStatsText();
            }
            return true;
        case KEY_F10:
            if (ctrl) {
                // Ctrl toggles between quarter and full speed; any speed other than 0.25 goes to
                // 0.25.
                mApp.mSpeed = mApp.mSpeed == 0.25 ? 1.0 : 0.25;
            } else if (shift) {
                mApp.mSingleStepMode = BriskAppBase::SingleStep::Off;
                mApp.RestartElapsed();
            } else {
                mApp.mSingleStepMode = BriskAppBase::SingleStep::RunOne;  // one update and draw, then wait
            }
            return true;
        case KEY_F11:
            if (shift)
                WriteImageReport();
            else
                SaveScreenshot();
            return true;
        default:
            return false;
    }
}

bool DeveloperTools::ReloadLiveValues() {
    platform::BoxRequest box;
    box.text = "WARNING: No file changes detected.  Files parsed: \r\n  none";
    box.caption = "MODVAL WARNING!";
    box.icon = platform::BoxIcon::Warning;
    platform::ShowMessageBox(box);
    return false;
}

// ---------------------------------------------------------------- overlays

void DeveloperTools::StartFrameRateTimer() { mFrameRateStart = mApp.Clock().Milliseconds(); }

void DeveloperTools::Prepare(Overlay& overlay, std::unique_ptr<Font>& font) {
    // The font is made once and kept. The picture is made again only when the application's
    // display is not the one it was created on.
    if (!font) font = std::make_unique<SysFont>(&mApp, "Tahoma", 8);
    DDInterface* display = mApp.GetDisplay();
    if (overlay.image && overlay.image->Display() == display) return;
    overlay.image = std::make_unique<DDImage>(display);
    overlay.image->Create(kOverlayWidth, font->GetHeight() + 4);
}

void DeveloperTools::Redraw(Overlay& overlay, Font* font, const std::string& text) {
    overlay.text = text;
    Graphics g(overlay.image.get());
    g.SetColor(Color(0, 0, 0, 255));
    // The whole picture is cleared first, so a shorter text leaves nothing of the one before.
    g.FillRect(0, 0, overlay.image->GetWidth(), overlay.image->GetHeight());
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawString(text, 2, font->GetAscent());
}

void DeveloperTools::UpdateFpsOverlay() {
    ++mFrameCount;
    Prepare(mOverlay, mFrameRateFont);
    const uint32_t now = mApp.Clock().Milliseconds();
    // The subtraction is unsigned, so a wrap of the millisecond clock still gives the right
    // duration.
    const uint32_t duration = now - mFrameRateStart;
    // Frames are counted on every call, but the figure is recomputed only once a window of at
    // least 1000 ms has passed, or right after a reset.
    if (duration < kFrameRateWindowMs && !mResetPending) return;
    if (mResetPending) {
        mResetPending = false;
        mFramesPerSecond = 0;
    } else {
        // Rounded to nearest: 59 frames in 1010 ms give 59000/1010 = 58.4, plus 0.5, so 58. A zero
        // duration gives 0.
        mFramesPerSecond = duration ? int(double(mFrameCount) * 1000.0 / double(duration) + 0.5) : 0;
    }
    mFrameRateStart = now;
    mFrameCount = 0;
    Redraw(mOverlay, mFrameRateFont.get(), FormatString("FPS: %d", mFramesPerSecond));
}

void DeveloperTools::UpdatePointerOverlay(int x, int y) {
    Prepare(mOverlay, mPointerFont);
    Redraw(mOverlay, mPointerFont.get(), FormatString("%d,%d", x, y));
}

void DeveloperTools::UpdateDemoTimeOverlay() {
    const uint32_t now = mApp.Clock().Milliseconds();
    // At most one redraw per 1000/speed ms of clock time, which is every 4000 ms at speed 0.25.
    if (double(uint32_t(now - mLastDemoTimeRedraw)) < 1000.0 / mApp.mSpeed) return;
    mLastDemoTimeRedraw = now;
    Prepare(mDemoTime, mDemoTimeFont);
    const Demo* demo = mApp.GetDemo();
    // Ticks left are taken in 64 bits and floored at 0; times the update interval they are read as
    // milliseconds. Example: 4500 ticks at 10 give 45000, shown as "00:00:45".
    const int64_t ticksLeft = demo ? int64_t(demo->DemoLength()) - mApp.mUpdateCount : 0;
    // After the demo's end the time stays at 0.
    const int64_t left = std::max<int64_t>(ticksLeft, 0) * mApp.mUpdateInterval;
    Redraw(mDemoTime, mDemoTimeFont.get(),
           FormatString("%02d:%02d:%02d", int(left / 3600000), int(left / 60000 % 60), int(left / 1000 % 60)));
}

void DeveloperTools::PrepareOverlays() {
    if (!mOverlayOn) return;
    if (mOverlayKind == OVERLAY_FRAME_RATE) {
        UpdateFpsOverlay();
    } else if (mOverlayKind == OVERLAY_POINTER) {
        if (WidgetManager* manager = mApp.GetWidgetManager())
            UpdatePointerOverlay(manager->GetLastPointerX(), manager->GetLastPointerY());
    }
    // The demo time is updated whatever the overlay kind, but only while a demo plays.
    if (mApp.GetDemo() && mApp.GetDemo()->IsPlaying()) UpdateDemoTimeOverlay();
}

void DeveloperTools::DrawOverlays() {
    // Nothing is drawn until a PrepareOverlays has made mOverlay's picture, and the demo time is
    // drawn only together with it.
    if (!mOverlayOn || !mOverlay.image) return;
    DDInterface* display = mApp.GetDisplay();
    Image* screen = display ? display->GetScreenImage() : nullptr;
    if (!screen) return;
    Graphics g(screen);
    const int width = screen->GetWidth(), height = screen->GetHeight();
    DDImage* overlay = mOverlay.image.get();
    // The overlay sits 10 pixels in from the right and bottom edges, and the demo time 5 pixels
    // above it.
    g.DrawImage(overlay, width - overlay->GetWidth() - 10, height - overlay->GetHeight() - 10);
    DDImage* demoTime = mDemoTime.image.get();
    if (demoTime && mApp.GetDemo() && mApp.GetDemo()->IsPlaying())
        g.DrawImage(demoTime, width - demoTime->GetWidth() - 10,
                    height - overlay->GetHeight() - demoTime->GetHeight() - 15);
}

// ---------------------------------------------------------------- files and statistics

std::string DeveloperTools::SaveScreenshot() {
    // The qualified name calls the namespace-level function, not this member of the same name.
    const std::string path = Brisk::SaveScreenshot(mApp.GetDisplay(), kScreenshotFolder);
    if (!path.empty()) mApp.RestartElapsed();
    return path;
}

bool DeveloperTools::WriteImageReport() {
    ImageReport::ClearFolder(kReportFolder);
    const std::time_t now = std::time(nullptr);
    char when[64] = "";
    // ctime_r writes the fixed 26-character form, newline and terminator included, which fits the
    // 64-byte buffer.
    ctime_r(&now, when);
    // The live images stay as they are while the report reads them.
    platform::ScopedLock guard(*mApp.DisplayLock());
    return ImageReport::Write(mApp.LiveImageList(), kReportFolder, when);
}

std::string DeveloperTools::VideoStatsText() {
    uint64_t total = 0, free = 0;
    if (DDInterface* display = mApp.GetDisplay()) display->AvailableVideoMemory(total, free);

    int64_t textureBytes = 0;
    std::map<int, std::pair<int, int64_t>> byFormat;  // format code -> count, bytes
    {
        platform::ScopedLock guard(*mApp.DisplayLock());
        for (MemoryImage* image : mApp.LiveImageList()) {
            const TextureFigures texture = TextureFiguresOf(*image);
            // Images without a texture are left out of the total and of the per-format figures.
            if (!texture.present) continue;
            textureBytes += texture.bytes;
            byFormat[texture.formatCode].first += 1;
            byFormat[texture.formatCode].second += texture.bytes;
        }
    }
    const char* verdict = !mApp.Is3DAccelerationSupported()     ? "Unsupported"
                          : !mApp.Is3DAccelerationRecommended() ? "Supported"
                                                                : "Recommended";
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                    mApp.Is3DAccelerated() ? "On" : "Off", verdict);
    // Used memory is total minus free, or 0 when free reports more than total.
    text += FormatString("Video Memory: %s/%s KB\r\n\r\n", CommaSeparate(int64_t((total > free ? total - free : 0) / 1024)).c_str(),
                         CommaSeparate(int64_t(total / 1024)).c_str());
    text += FormatString("Texture Memory: %s KB\r\n", CommaSeparate(textureBytes / 1024).c_str());
    // The four format codes are always listed: operator[] adds a zero entry for a format without
    // textures, so it shows "0 - 0 KB".
    for (int code : {1, 2, 4, 8})
        text += FormatString("%s: %d - %s KB\r\n", TextureFormatName(code), byFormat[code].first,
                             CommaSeparate(byFormat[code].second / 1024).c_str());
    // Why 3D is off or not recommended: the self-test's reason, as stored.
    if (DDInterface* display = mApp.GetDisplay(); display && display->HasD3DTestResult()) {
        const D3DTestOutcome& test = display->GetD3DTestOutcome();
        // The failure reason wins over the warning; with neither, no line is added.
        const std::string& reason = !test.failureReason.empty() ? test.failureReason : test.warning;
        if (!reason.empty()) text += "\r\n3D test: " + reason + "\r\n";
    }
    mApp.ShowMessageBox(text, "Video Stats");
    return text;
}

}  // namespace Brisk
