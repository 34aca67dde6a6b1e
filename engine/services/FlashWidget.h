#pragma once
// The engine widget that hosts movies of the vector-animation player. No such
// player exists on Linux, so the host behaves as on a machine without the
// player: it makes no player, opening a movie fails and ends
// the movie at once (a listener hears of the end at the next tick and never
// waits), movie variables read as "", and pointer input goes nowhere. What it
// draws is its backdrop (colour and picture) and, when there is one, a still
// stand-in for the movie:
//
//   for a movie "folder\name.swf", the picture "folder\name.png" beside it,
//   else the picture resource "name" of the resource manager.
//
// The stand-in is drawn over the widget's whole rectangle, and the movie
// variables "width" and "height" read its size, so that widgets sized by their
// movie take the stand-in's size.
//
// The stand-in's size is read from its file's header before the file is
// decoded (ImageLib::ReadPngFileSize): a picture larger than kMaxStandInSide
// on a side is not decoded (the resource is looked up instead), and a saved
// game charges what a picture that is decoded takes before it is made
// (StandInFileSize, StandInIsDecoded).
//
// Movie names are files under the program's folder: names with a scheme or a
// drive (anything with ':'), absolute names and names that climb out of the
// folder ("..") open nothing, and neither do names in the folder "saves":
// what lies there is the players' (or anyone's), not the game's content.
#include <memory>
#include <string>

#include "engine/app/Widget.h"
#include "engine/base/Color.h"
#include "engine/base/TRect.h"

namespace Brisk {

class Graphics;
class Image;
class MemoryImage;
class ResourceManager;

// Receives what a movie reports: its end, and the commands it sends.
class FlashListener {
public:
    virtual ~FlashListener() = default;
    virtual void FlashMovieEnded(int id) = 0;
    virtual void FlashCommand(int id, const std::string& command, const std::string& arguments) = 0;
};

class FlashWidget : public Widget {
public:
    enum MovieState { MOVIE_NONE = 0, MOVIE_PLAYING = 1, MOVIE_ENDED = 2 };

    // `listener` (may be null, not owned) hears of the movie's end with `id`.
    FlashWidget(int id, FlashListener* listener);
    ~FlashWidget() override;

    // Whether this build can play movies (never on Linux).
    static bool IsPlayerAvailable() { return false; }
    // The largest side of a stand-in picture read from a file: a movie's
    // place is a part of the 800 x 600 screen.
    static constexpr int kMaxStandInSide = 2048;

    // Whether the name is a file under the program's folder (see above).
    static bool IsAcceptedMovieName(const std::string& name);
    // The size of the movie's stand-in picture file, read from its header
    // without decoding it; false when the name is not accepted or there is
    // no such picture file (a stand-in resource may still be found).
    static bool StandInFileSize(const std::string& movie, int& width, int& height);
    // Whether a stand-in file of that size is decoded: no side beyond
    // kMaxStandInSide. A larger one is never made, and costs nothing.
    static bool StandInIsDecoded(int width, int height);
    // The stand-in picture's file for a movie ("a\b.swf" gives "a\b.png") and
    // its resource id ("b").
    static std::string StandInFileName(const std::string& movie);
    static std::string StandInResourceId(const std::string& movie);

    // Fails without a player: the movie state becomes MOVIE_ENDED, and the
    // stand-in of the movie (when there is one) replaces the previous one.
    // The first movie of the process is named on standard error.
    virtual bool OpenMovie(const std::string& path);
    // "width" and "height" of the stand-in, as decimal text; "" for every
    // other name and when there is no stand-in.
    virtual std::string ReadVariable(const std::string& name);
    // Nested pauses; the movie would play only at a count of 0.
    void Pause();

    // Pauses while the application is not active (resumes when it is again),
    // then tells the listener of a movie that ended, unless paused.
    void Tick() override;
    // Paints the backdrop and the stand-in into the render image when they
    // changed, then draws the render image at (0, 0).
    void Paint(Graphics* g) override;
    // A new size gets a new render image of that size.
    void Reposition(int x, int y, int width, int height) override;
    using Widget::Reposition;
    // Fills the widget with the background colour (when its alpha is not 0),
    // then draws the background picture at (0, 0), by its source rectangle
    // when that has a width and a height.
    virtual void PaintBackdrop(Graphics* g);

    // Where stand-in resources are looked up (not owned); by default the
    // application's resource manager.
    void SetResourceManager(ResourceManager* resources) { mResources = resources; }
    void SetBackgroundColor(const Color& color);
    // Not owned. An empty source rectangle draws the whole picture.
    void SetBackgroundImage(Image* image, const Rect& sourceRect = Rect());
    void SetPauseWhenInactive(bool on) { mPauseWhenInactive = on; }

    int GetId() const { return mId; }
    int GetMovieState() const { return mMovieState; }
    int GetPauseCount() const { return mPauseCount; }
    bool IsPausedForFocus() const { return mPausedForFocus; }
    bool NeedsRedraw() const { return mNeedsRedraw; }
    // Null while the widget has no area.
    MemoryImage* GetRenderImage() const { return mRenderImage.get(); }
    // The still picture shown in the movie's place; null when none.
    Image* GetStandIn() const;

protected:
    // Whether the application is in the foreground (true without one).
    virtual bool ApplicationIsActive() const;

private:
    // Finds the stand-in of the movie; none when there is no picture.
    void LoadStandIn(const std::string& movie);
    ResourceManager* Resources() const;

    int mMovieState = MOVIE_NONE;
    int mId;
    FlashListener* mListener;
    std::unique_ptr<MemoryImage> mRenderImage;
    int mPauseCount = 0;
    bool mPausedForFocus = false;
    bool mNeedsRedraw = true;
    bool mPauseWhenInactive = true;
    // The movie ended and the listener has not heard of it yet.
    bool mEndToReport = false;
    Image* mBackgroundImage = nullptr;
    Rect mBackgroundSource;
    Color mBackgroundColor = Color(0, 0, 0, 0);
    ResourceManager* mResources = nullptr;
    // The stand-in: a picture read from a file, or the id of a resource,
    // looked up whenever it is used (a freed resource group takes it away).
    std::unique_ptr<MemoryImage> mStandInPicture;
    std::string mStandInResource;
};

}  // namespace Brisk
