#include "engine/services/FlashWidget.h"

#include <atomic>
#include <cstdio>
#include <string_view>

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/ResourceManager.h"
#include "platform/AsciiText.h"

namespace Brisk {

namespace {

// Both separators are accepted, so names written with either kind of slash resolve the same way.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the file part of a data path starts.
size_t FilePartStart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

// Where the extension of a data path starts (its '.'); npos when it has none.
size_t ExtensionStart(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    // A dot inside a folder name is not an extension. "a.d\b" gives npos, and "a.d\b.swf" gives
    // the position of the last dot.
    return dot == std::string::npos || dot < FilePartStart(path) ? std::string::npos : dot;
}

// The first movie asked for tells why nothing plays; later ones say nothing.
std::atomic<bool> gToldNoPlayer{false};

// The folder of the players' files.
constexpr const char* kPlayersFolder = "saves";

}  // namespace

FlashWidget::FlashWidget(int id, FlashListener* listener) : mId(id), mListener(listener) {
    // Made while the application is in the background: paused until it comes
    // back, like a movie that was playing when the focus went.
    if (mPauseWhenInactive && !FlashWidget::ApplicationIsActive()) {
        Pause();
        mPausedForFocus = true;
    }
}

FlashWidget::~FlashWidget() = default;

// The name is checked one part at a time between separators. "a\..\b" fails, and so does
// "./Saves/x.swf", because the case is ignored and "." parts are skipped. A bare "saves" passes,
// since it is a file and not a folder.
bool FlashWidget::IsAcceptedMovieName(const std::string& name) {
    if (name.empty() || IsSeparator(name[0])) return false;
    if (name.find(':') != std::string::npos || name.find('\0') != std::string::npos) return false;
    bool first = true;
    size_t start = 0;
    // Using <= also checks the part after the last separator. Setting start to end + 1 ends the
    // loop once end reaches the size.
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string_view part(name.data() + start, end - start);
        if (part == "..") return false;
        // The first folder of the name, past "" and "." parts: the players'
        // folder holds no content.
        if (first && !part.empty() && part != ".") {
            // The test applies only when a separator follows the part, that is, when the part is a
            // folder.
            if (end < name.size() && platform::EqualsNoCaseAscii(part, kPlayersFolder)) return false;
            first = false;
        }
        start = end + 1;
    }
    return true;
}

bool FlashWidget::StandInFileSize(const std::string& movie, int& width, int& height) {
    // The name is checked before any file is read, so a rejected name never touches the disk.
    return IsAcceptedMovieName(movie) && ImageLib::ReadPngFileSize(StandInFileName(movie), width, height);
}

bool FlashWidget::StandInIsDecoded(int width, int height) {
    // The bound is inclusive: 2048 x 2048 is decoded, but 2049 x 1 is not.
    return width <= kMaxStandInSide && height <= kMaxStandInSide;
}

std::string FlashWidget::StandInFileName(const std::string& movie) {
    const size_t dot = ExtensionStart(movie);
    // Only the extension is replaced: "a\b.swf" gives "a\b.png", and "a.d\b" gives "a.d\b.png".
    return (dot == std::string::npos ? movie : movie.substr(0, dot)) + ".png";
}

std::string FlashWidget::StandInResourceId(const std::string& movie) {
    const size_t start = FilePartStart(movie);
    const size_t dot = ExtensionStart(movie);
    // For "a\b.swf", start is 2 and the dot is at 3, which gives "b". With no extension, the whole
    // file part is used.
    return movie.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

bool FlashWidget::OpenMovie(const std::string& path) {
    mStandInPicture.reset();
    mStandInResource.clear();
    // Nothing plays, so the movie is over at once; a listener that waits for
    // its end hears of it at the next tick.
    mMovieState = MOVIE_ENDED;
    mEndToReport = true;
    mNeedsRedraw = true;
    Invalidate();
    if (!IsAcceptedMovieName(path)) {
        if (!path.empty())
            std::fprintf(stderr, "Flash movie \"%s\" is not a file under the program's folder; not opened.\n",
                         path.c_str());
        return false;
    }
    // exchange returns the old value, so only the first call across all widgets in the process
    // prints this.
    if (!gToldNoPlayer.exchange(true))
        std::fprintf(stderr, "Flash movies are not available: %s (still pictures stand in where present)\n",
                     path.c_str());
    LoadStandIn(path);
    return false;
}

void FlashWidget::LoadStandIn(const std::string& movie) {
    int width = 0, height = 0;
    // The file is used only when its header size fits and the decoded picture has that same size.
    // Every other case falls back to the resource.
    if (StandInFileSize(movie, width, height)) {
        if (!StandInIsDecoded(width, height)) {
            std::fprintf(stderr, "The still picture \"%s\" is %d x %d, larger than a movie's place (%d x %d at most); "
                         "it is not shown.\n", StandInFileName(movie).c_str(), width, height, kMaxStandInSide,
                         kMaxStandInSide);
        } else {
            std::unique_ptr<ImageLib::Image> file(ImageLib::LoadImageFile(StandInFileName(movie), false));
            // The picture is taken as its header gave it, the size a saved game charged.
            auto picture = std::make_unique<MemoryImage>();
            if (file && file->GetWidth() == width && file->GetHeight() == height &&
                picture->SetBits(file->GetBits(), width, height)) {
                mStandInPicture = std::move(picture);
                return;
            }
        }
    }
    const std::string id = StandInResourceId(movie);
    ResourceManager* resources = Resources();
    // The id is kept only when the resource exists now. GetStandIn looks it up again each time,
    // because it may be gone by then.
    if (!id.empty() && resources && resources->GetImage(id)) mStandInResource = id;
}

bool FlashWidget::ApplicationIsActive() const {
    BriskAppBase* app = gBriskApp.load();
    // With no application at all, the widget counts as active and never pauses for focus.
    return !app || app->mActive;
}

ResourceManager* FlashWidget::Resources() const {
    // A resource manager that was set explicitly takes precedence over the application's.
    if (mResources) return mResources;
    BriskAppBase* app = gBriskApp.load();
    return app ? app->mResourceManager.get() : nullptr;
}

Image* FlashWidget::GetStandIn() const {
    // A picture read from a file wins over a resource id, though LoadStandIn never sets both.
    if (mStandInPicture) return mStandInPicture.get();
    if (mStandInResource.empty()) return nullptr;
    ResourceManager* resources = Resources();
    return resources ? resources->GetImage(mStandInResource) : nullptr;
}

std::string FlashWidget::ReadVariable(const std::string& name) {
    Image* standIn = GetStandIn();
    if (!standIn) return "";
    if (name == "width") return std::to_string(standIn->GetWidth());
    if (name == "height") return std::to_string(standIn->GetHeight());
    return "";
}

void FlashWidget::Pause() { ++mPauseCount; }

void FlashWidget::Tick() {
    Widget::Tick();
    if (mPauseWhenInactive) {
        const bool active = ApplicationIsActive();
        if (active && mPausedForFocus) {
            // Only the pause added for focus is taken away. Pauses made by Pause calls stay, and
            // nothing else lowers the count.
            if (mPauseCount > 0) --mPauseCount;
            mPausedForFocus = false;
        } else if (!active && !mPausedForFocus) {
            Pause();
            mPausedForFocus = true;
        }
    }
    // A paused movie is not an ended one: the end waits until the pauses are over.
    if (mEndToReport && mPauseCount == 0) {
        // The flag is cleared before the listener is called. If the listener opens another movie,
        // OpenMovie sets the flag again and that second end is still reported.
        mEndToReport = false;
        if (mListener) mListener->FlashMovieEnded(mId);
    }
}

void FlashWidget::Paint(Graphics* g) {
    // Nothing is drawn while the widget has no area or the render image could not be made.
    if (!mRenderImage) return;
    if (mNeedsRedraw) {
        mRenderImage->Clear();
        Graphics target(mRenderImage.get());
        PaintBackdrop(&target);
        if (Image* standIn = GetStandIn()) {
            if (standIn->GetWidth() == mWidth && standIn->GetHeight() == mHeight)
                target.DrawImage(standIn, 0, 0);
            else
                target.DrawImage(standIn, 0, 0, mWidth, mHeight);
        }
        mNeedsRedraw = false;
    }
    g->DrawImage(mRenderImage.get(), 0, 0);
}

void FlashWidget::Reposition(int x, int y, int width, int height) {
    Widget::Reposition(x, y, width, height);
    // At the same size, the image and its drawn content are kept, and no redraw is asked for.
    if (mRenderImage && mRenderImage->GetWidth() == width && mRenderImage->GetHeight() == height) return;
    mRenderImage.reset();
    mNeedsRedraw = true;
    // A zero or negative side leaves no render image, and a failed Create below does the same.
    if (width <= 0 || height <= 0) return;
    auto image = std::make_unique<MemoryImage>();
    if (image->Create(width, height)) mRenderImage = std::move(image);
}

void FlashWidget::PaintBackdrop(Graphics* g) {
    // A colour with alpha 0 fills nothing, so the render image keeps what Clear left.
    if (mBackgroundColor.alpha != 0) {
        g->SetColor(mBackgroundColor);
        g->FillRect(0, 0, mWidth, mHeight);
    }
    if (!mBackgroundImage) return;
    // A source rectangle with zero width or zero height draws the whole picture.
    if (mBackgroundSource.width != 0 && mBackgroundSource.height != 0)
        g->DrawImage(mBackgroundImage, 0, 0, mBackgroundSource);
    else
        g->DrawImage(mBackgroundImage, 0, 0);
}

void FlashWidget::SetBackgroundColor(const Color& color) {
    mBackgroundColor = color;
    // The render image caches the backdrop, so it has to be repainted as well as invalidated.
    mNeedsRedraw = true;
    Invalidate();
}

void FlashWidget::SetBackgroundImage(Image* image, const Rect& sourceRect) {
    mBackgroundImage = image;
    mBackgroundSource = sourceRect;
    // The picture is only pointed to, not owned, so it must outlive its use here or be replaced
    // first.
    mNeedsRedraw = true;
    Invalidate();
}

}  // namespace Brisk
