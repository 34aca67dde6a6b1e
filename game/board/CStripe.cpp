#include "game/board/CStripe.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <vector>

#include "engine/app/BriskAppBase.h"
#include "engine/base/SavedGameLimits.h"
#include "engine/base/TruncToInt.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/data/CDataTable.h"
#include "framework/lua/CallLuaFunction.h"
#include "game/board/BoardMessage.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"
#include "game/board/CShapeLoader.h"
#include "game/board/WidgetOwner.h"

namespace k7 {

const std::string CStripe::kTypeId = "CStripe";

namespace {

struct StripeCatalogue {
    std::vector<Brisk::Image*> parts;  // owned by the resource manager
    std::string glyphImage;
    int split = 0;
    int number = 0;
    int offset = 0;
};

StripeCatalogue& StripeCatalogueOnce() {
    static StripeCatalogue catalogue;
    return catalogue;
}

Brisk::Image* FindImage(const std::string& name) {
    if (name.empty()) return nullptr;
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    if (!app || !app->mResourceManager) return nullptr;
    return app->mResourceManager->GetImage(name);
}

int NonNegative(int value) { return value >= 0 ? value : (value == INT_MIN ? INT_MAX : -value); }

// An off-screen picture that is always drawn and read in memory, so that its
// alpha survives whatever the display's format is.
void MakeOffscreen(Brisk::DDImage& picture) { picture.SetForcedAlpha(true, true); }

void ResizePicture(Brisk::DDImage& picture, int w, int h) {
    picture.Create(std::max(w, 0), std::max(h, 0));
    picture.Clear();
}

// Hands a widget to `fn` as Lua should hold it: through its owner when it has
// one, else as a plain pointer.
template <typename Widget, typename Fn>
void AsLuaObject(Widget* widget, Fn&& fn) {
    if (std::shared_ptr<Widget> shared = SharedOwnerOf(widget)) {
        fn(shared);
        return;
    }
    fn(widget);
}

}  // namespace

void LoadStripeParts(const std::string& file) {
    StripeCatalogue& catalogue = StripeCatalogueOnce();
    wv::CDataTable table;
    table.AddTable("stripe_part");
    table.AddColumn("stripe_part", "image", "");
    table.AddTable("stripe_hyeroglyphics");
    for (const char* column : {"image", "split", "number", "offset"})
        table.AddColumn("stripe_hyeroglyphics", column, "");
    // A file that cannot be read throws the data table's text on to the
    // caller, as every game catalogue does: the start-up shows it and ends.
    table.Load(file);
    if (table.GetRowCount("stripe_hyeroglyphics") > 0) {
        int split = 0, number = 0, offset = 0;
        table.GetRow("stripe_hyeroglyphics", 0, catalogue.glyphImage, split, number, offset);
        catalogue.split = NonNegative(split);
        catalogue.number = NonNegative(number);
        catalogue.offset = NonNegative(offset);
    } else {
        ShowBoardMessage("Cannot add hyeroglyphics on stripe");
    }
    catalogue.parts.clear();
    for (int row = 0; row < table.GetRowCount("stripe_part"); ++row) {
        std::string image;
        table.GetRow("stripe_part", row, image);
        if (Brisk::Image* part = FindImage(image)) catalogue.parts.push_back(part);
    }
}

void PurgeStripeParts() { StripeCatalogueOnce() = StripeCatalogue(); }

int GetStripePartCount() { return int(StripeCatalogueOnce().parts.size()); }

CStripe::CStripe() : CWidgetComposition("", 0) {
    MakeOffscreen(mPicture);
    MakeOffscreen(mGraySnapshot);
    MakeOffscreen(mColorSnapshot);
}

CStripe::CStripe(int speed) : CStripe() {
    mSpeed = speed;
    clip = true;
}

CStripe::~CStripe() = default;

const std::string& CStripe::GetTypeId() const { return kTypeId; }

// ---- Holes

void CStripe::InsertHole(const std::shared_ptr<CHole>& hole) {
    try {
        if (!hole) throw std::invalid_argument("no hole given");
        if (std::find(mHoles.begin(), mHoles.end(), hole) != mHoles.end())
            throw std::logic_error("the hole is in this stripe already");
        // Refused holes (one with a parent) leave nothing behind.
        AddWidget(hole);
        if (!mHoles.empty()) {
            const Brisk::FRect last = mHoles.back()->GetRect();
            hole->MoveTo(last.x + last.width, last.y);
        }
        if (mLua) hole->SetLua(mLua);
        mHoles.push_back(hole);
    } catch (const std::exception& error) {
        ShowBoardMessage(std::string("Error in InsertHole: ") + error.what());
    }
}

void CStripe::InsertHole(CHole* hole) {
    std::shared_ptr<CHole> shared = SharedOwnerOf(hole);
    if (hole && !shared) {
        ShowBoardMessage("Error in InsertHole: the hole has no owner");
        return;
    }
    InsertHole(shared);
}

CHole* CStripe::GetHole(unsigned int index) const {
    if (index >= mHoles.size()) return nullptr;
    return std::next(mHoles.begin(), index)->get();
}

int CStripe::GetHoleNumber(const CHole* hole) const {
    int index = 0;
    for (const std::shared_ptr<CHole>& h : mHoles) {
        if (h.get() == hole) return index;
        ++index;
    }
    return -1;
}

bool CStripe::IsFullStripe() const {
    return std::all_of(mHoles.begin(), mHoles.end(),
                       [](const std::shared_ptr<CHole>& h) { return !h->Empty() || h->IsMarked(); });
}

void CStripe::FlashHolesOfID(int id, float period, const Brisk::Color& a, const Brisk::Color& b) {
    for (const std::shared_ptr<CHole>& h : mHoles)
        if (h->GetShapeID() == id && h->Empty()) h->Flash(period, a, b);
}

void CStripe::StopFlashOfID(int id, bool now) {
    for (const std::shared_ptr<CHole>& h : mHoles)
        if (h->GetShapeID() == id) h->StopFlash(now);
}

bool CStripe::HasFreeHoleOfID(int id, bool visibleOnly) const {
    return std::any_of(mHoles.begin(), mHoles.end(), [&](const std::shared_ptr<CHole>& h) {
        if (h->GetShapeID() != id || !h->Empty()) return false;
        if (!visibleOnly) return true;
        const Brisk::FRect r = h->GetRect();
        return r.x >= 0.0f && r.x <= width - r.width;
    });
}

int CStripe::CountFreeHolesOfID(int id) const {
    return int(std::count_if(mHoles.begin(), mHoles.end(), [id](const std::shared_ptr<CHole>& h) {
        return h->GetShapeID() == id && h->Empty();
    }));
}

// ---- The picture

std::pair<double, double> CStripe::PictureSize() const {
    const StripeCatalogue& catalogue = StripeCatalogueOnce();
    if (mHoles.empty() || catalogue.parts.empty()) return {0.0, 0.0};
    return {double(mHoles.size()) * catalogue.parts.front()->GetWidth(), double(catalogue.parts.front()->GetHeight())};
}

void CStripe::GenerateImage() {
    const StripeCatalogue& catalogue = StripeCatalogueOnce();
    if (mHoles.empty() || catalogue.parts.empty()) return;
    const int w0 = catalogue.parts.front()->GetWidth();
    const int h0 = catalogue.parts.front()->GetHeight();
    const int count = int(mHoles.size());
    ResizePicture(mPicture, count * w0, h0);
    const int pictureWidth = mPicture.GetWidth();
    std::unique_ptr<Brisk::Graphics> g(mPicture.MakeGraphics());

    for (int i = 0; i < count; ++i) {
        Brisk::Image* part = catalogue.parts[size_t(std::rand()) % catalogue.parts.size()];
        g->DrawImage(part, i * w0, 0, w0, h0);
    }

    // Cut the holes: the picture's alpha becomes the inverse of the mask's.
    // Only the part of the mask that overlaps the cell counts, read with the
    // mask's own row length.
    uint32_t* pixels = mPicture.PixelData();
    int i = 0;
    for (const std::shared_ptr<CHole>& hole : mHoles) {
        auto* mask = dynamic_cast<Brisk::MemoryImage*>(FindImage(ShapeLoader_GetMaskImage(hole->GetShapeID())));
        const uint32_t* maskPixels = mask ? mask->PixelData() : nullptr;
        if (pixels && maskPixels) {
            const int mw = mask->GetWidth();
            const int rows = std::min(h0, mask->GetHeight());
            const int columns = std::min(w0, mw);
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < columns; ++x) {
                    uint32_t& p = pixels[size_t(y) * size_t(pictureWidth) + size_t(i * w0 + x)];
                    const uint32_t maskAlpha = maskPixels[size_t(y) * size_t(mw) + size_t(x)] >> 24;
                    p = (p & 0x00FFFFFFu) | ((255u - maskAlpha) << 24);
                }
            }
        }
        ++i;
    }
    mPicture.BitsChanged();

    // Decorate: the hole picture over each cell, then random glyphs along the
    // top and bottom edges.
    Brisk::Image* glyphs = FindImage(catalogue.glyphImage);
    i = 0;
    for (const std::shared_ptr<CHole>& hole : mHoles) {
        const int xi = i++ * w0;
        Brisk::Image* holeImage = FindImage(ShapeLoader_GetHoleImage(hole->GetShapeID()));
        if (!holeImage) continue;
        g->DrawImage(holeImage, xi, 0, w0, h0);
        if (!glyphs || glyphs->GetWidth() == 0 || glyphs->GetHeight() == 0 || catalogue.split == 0 ||
            catalogue.number == 0)
            continue;
        const int gh = glyphs->GetHeight();
        const int cw = int(unsigned(glyphs->GetWidth()) / unsigned(catalogue.split));
        const int step = int(unsigned(w0) / unsigned(catalogue.number));
        for (int k = 0; k < catalogue.number; ++k) {
            const int gx = xi + k * step;
            g->DrawImage(glyphs, gx, catalogue.offset, Brisk::Rect(cw * (std::rand() % catalogue.split), 0, cw, gh));
            g->DrawImage(glyphs, gx, h0 - gh - catalogue.offset,
                         Brisk::Rect(cw * (std::rand() % catalogue.split), 0, cw, gh));
        }
    }
    mPicture.BitsChanged();
    g.reset();

    // A new picture has none of the pieces painted before: paint them again.
    for (const std::shared_ptr<CHole>& hole : mHoles)
        if (!hole->Empty()) PaintHole(hole.get());
}

void CStripe::PaintHoleIfPending(CHole* hole) {
    if (hole && hole->GetInsertState() == CHole::kInserted) PaintHole(hole);
}

void CStripe::PaintHole(CHole* hole) {
    const std::string borderName = ShapeLoader_GetBorderImage(hole->GetShapeID());
    if (borderName.empty()) {
        hole->SetInsertState(CHole::kPainted);
        return;
    }
    Brisk::Image* border = FindImage(borderName);
    const int index = GetHoleNumber(hole);
    if (!border || index < 0) return;
    std::unique_ptr<Brisk::Graphics> g(mPicture.MakeGraphics());
    g->DrawImage(border, index * border->GetWidth(), 0);
    CShape piece(hole->GetShapeID(), hole->GetShapeColor());
    piece.GetImage().Draw(g.get(), float(index) * hole->GetRect().width, 0.0f);
    hole->SetInsertState(CHole::kPainted);
}

// ---- Motion

void CStripe::StartSlowDown(float ms) {
    if (mState == kSlowingDown) return;
    mRampDuration = ms;
    mRampTime = 0.0f;
    mState = kSlowingDown;
}

void CStripe::StartSpeedUp(float ms) {
    if (mState == kSpeedingUp) return;
    mRampDuration = ms;
    mRampTime = 0.0f;
    mState = kSpeedingUp;
}

void CStripe::CopyStarts(float& left, float& right) const {
    const float w = float(mPicture.GetWidth());
    if (mSpeed > 0) {
        right = mScrollOffset;
        left = mScrollOffset - w + 1.0f;
    } else {
        left = mScrollOffset;
        right = mScrollOffset + w - 1.0f;
    }
}

void CStripe::ComputeCopyPositions() {
    float left = 0.0f, right = 0.0f;
    CopyStarts(left, right);
    if (mState == kIdle) {
        mFirstCopyX = x;
        return;
    }
    mFirstCopyX = x + left;
    mSecondCopyX = x + right;
}

void CStripe::PlaceHoles() {
    if (mHoles.empty()) return;
    float left = 0.0f, right = 0.0f;
    CopyStarts(left, right);
    const Brisk::FRect first = mHoles.front()->GetRect();
    int i = 0;
    for (const std::shared_ptr<CHole>& hole : mHoles) {
        // Each hole rides on the right copy unless that puts it past the
        // stripe's right edge; then it rides on the left copy.
        float hx = right + float(i) * first.width;
        if (hx > width) hx = left + float(i) * first.width;
        // Holes far beyond any screen stay within the saved range.
        hole->MoveTo(Brisk::saved::HoldPosition(hx), first.y);
        ++i;
    }
}

void CStripe::UpdateF(float elapsed) {
    CWidgetComposition::UpdateF(elapsed);
    if (mHoles.empty() || mState == kIdle || mState == kFrozen) return;

    if (mGrayTime < mGrayDuration) {
        mGrayTime += elapsed;
        if (mGrayTime >= mGrayDuration) {
            mGrayTime = mGrayDuration;
            mGrayDone = true;
        }
    }

    // Ramps are linear; the ramp time is held at the duration so that the
    // last frame of a ramp never overshoots, and a ramp of 0 ms or less ends
    // at once.
    const float w = float(PictureWidth());
    int v = 0;
    switch (mState) {
    case kRunning:
        v = mSpeed;
        break;
    case kSlowingDown:
        mRampTime += elapsed;
        if (mRampDuration > 0.0f) {
            const float t = std::min(mRampTime, mRampDuration);
            v = Brisk::TruncToInt(float(mSpeed) / mRampDuration * (mRampDuration - t));
        }
        if (mRampTime > mRampDuration || mRampDuration <= 0.0f) mState = kStopped;
        break;
    case kSpeedingUp:
        // The turn is due while no ramp time has passed. A frame without time
        // leaves it due (unless it ends the ramp), so the turn is made once,
        // and the state alone tells whether it is still to come: a stripe read
        // back from a saved game needs nothing more.
        if (mRampTime == 0.0f && (elapsed > 0.0f || mRampDuration <= 0.0f)) {
            mSpeed = -mSpeed;
            if (mSpeed < 0) mScrollOffset -= w;
            else if (mSpeed > 0) mScrollOffset += w;
        }
        mRampTime += elapsed;
        if (mRampDuration > 0.0f) {
            const float t = std::min(mRampTime, mRampDuration);
            v = Brisk::TruncToInt(float(mSpeed) / mRampDuration * t);
        } else {
            v = mSpeed;
        }
        if (mRampTime >= mRampDuration) mState = kRunning;
        break;
    default:
        break;
    }

    mScrollOffset += float(v) * elapsed * 0.001f;
    if (mScrollOffset >= w && mSpeed > 0) mScrollOffset -= w;
    else if (mScrollOffset < -w && mSpeed < 0) mScrollOffset += w;
    // A stripe that scrolls more than its picture's width in an update keeps
    // whole pictures over, and one without a picture never wraps: the offset
    // is held to the saved range, so that the stripe saves as one that reads.
    if (w > 0.0f && std::fabs(mScrollOffset) > w) mScrollOffset = std::fmod(mScrollOffset, w);
    mScrollOffset = Brisk::saved::HoldPosition(mScrollOffset);
    PlaceHoles();
}

// ---- Grey effect

void CStripe::StartGrayEffect(float ms) {
    mGrayStarted = true;
    mGrayDone = !(ms > 0.0f);
    mGrayDuration = ms;
    mGrayTime = 0.0f;
    TakeSnapshots();
}

void CStripe::TakeSnapshots() {
    // The snapshots are in the stripe's own coordinates (the copies' starts
    // less the stripe's x), so they also fit a stripe that is not at x 0.
    float left = 0.0f, right = 0.0f;
    CopyStarts(left, right);
    for (Brisk::DDImage* snapshot : {&mGraySnapshot, &mColorSnapshot}) {
        ResizePicture(*snapshot, Brisk::TruncToInt(width), Brisk::TruncToInt(height));
        std::unique_ptr<Brisk::Graphics> g(snapshot->MakeGraphics());
        if (mState == kIdle) {
            g->DrawImage(&mPicture, 0, 0);
        } else {
            g->DrawImage(&mPicture, Brisk::TruncToInt(left), 0);
            g->DrawImage(&mPicture, Brisk::TruncToInt(right - 1.0f), 0);
        }
    }
    if (uint32_t* pixels = mGraySnapshot.PixelData()) {
        const size_t count = size_t(mGraySnapshot.GetWidth()) * size_t(mGraySnapshot.GetHeight());
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = pixels[i];
            const uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            pixels[i] = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
        }
        mGraySnapshot.BitsChanged();
    }
}

// ---- Drawing and input

void CStripe::Draw(Brisk::Graphics* g) {
    if (!mHoles.empty()) {
        g->SaveState();
        Brisk::GraphicsStateGuard restore(g);
        ComputeCopyPositions();
        g->NarrowClip(Brisk::TruncToInt(x), Brisk::TruncToInt(y), Brisk::TruncToInt(width),
                      Brisk::TruncToInt(height));
        const int py = Brisk::TruncToInt(y);
        const bool idle = mState == kIdle;
        if (!mGrayStarted) {
            // Without 3D the first copy is drawn one pixel right of its place.
            Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
            const float nudge = (app && app->Is3DAccelerated()) ? 0.0f : 1.0f;
            g->DrawImage(&mPicture, Brisk::TruncToInt(mFirstCopyX + nudge), py);
            if (!idle) g->DrawImage(&mPicture, Brisk::TruncToInt(mSecondCopyX), py);
        } else {
            if (!mGrayDone) {
                g->DrawImage(&mPicture, Brisk::TruncToInt(mFirstCopyX), py);
                if (!idle) g->DrawImage(&mPicture, Brisk::TruncToInt(mSecondCopyX), py);
            } else {
                g->DrawImage(&mColorSnapshot, Brisk::TruncToInt(x) + (mSpeed > 0 ? 1 : -1), py);
            }
            const int alpha = mGrayDuration > 0.0f ? Brisk::TruncToInt(mGrayTime / mGrayDuration * 255.0f) : 255;
            g->SetTintImages(true);
            g->SetColor(Brisk::Color(255, 255, 255, alpha));
            g->DrawImage(&mGraySnapshot, Brisk::TruncToInt(x), py);
        }
    }
    CWidgetComposition::Draw(g);
}

void CStripe::ReportClick(int px, int py, int button) {
    if (!Inside(float(px), float(py)) || button == 2) return;
    const wv::gui::CIntVector local = ToLocalCoords(px, py);
    std::shared_ptr<CHole> hit;
    for (const std::shared_ptr<CHole>& hole : mHoles) {
        if (hole->Inside(float(local.x), float(local.y))) {
            hit = hole;
            break;
        }
    }
    if (!hit || !mLua || hit->IsMarked()) return;
    wv::lua::CLua* machine = mLua;
    AsLuaObject(this, [&](const auto& stripe) {
        AsLuaObject(hit.get(), [&](const auto& hole) {
            wv::lua::CallLuaFunction(machine, "on_insert_shape_in_stripe", stripe, hole);
        });
    });
}

bool CStripe::MouseDown(int px, int py, int button, int) {
    ReportClick(px, py, button);
    return false;
}

void CStripe::MouseUp(int px, int py, int button) { ReportClick(px, py, button); }

}  // namespace k7
