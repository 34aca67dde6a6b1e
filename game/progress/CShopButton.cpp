/*
 * Drives a shop button's pictures and state machine. LoadFromTemplate builds five state pictures
 * and two item pictures as child widgets, then forces the normal state. SetFrontImage paints the
 * item into a grey and a colour off-screen copy. The mouse handlers move mState between normal,
 * over and down and report to the parent. UpdateF turns mOver and mState into the colour copy's
 * alpha on every frame, and Draw shows the hand cursor while mOver holds.
 */
#include "game/progress/CShopButton.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/TruncToInt.h"
#include "engine/graphics/Image.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "game/board/BoardMessage.h"
#include "game/progress/ProgressPictures.h"

namespace k7 {

namespace {

constexpr int kShopHandCursor = 1;

// The value split at every blank; two blanks in a row give an empty part.
std::vector<std::string> SplitItemsAtBlanks(const std::string& value) {
    // Starts with one empty part, so an empty value gives one empty part and never five;
    // ReadStatePictures then looks the whole value up as a single picture.
    std::vector<std::string> parts(1);
    for (char c : value) {
        if (c == ' ')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

const std::string CShopButton::kTypeId = "CShopButton";

CShopButton::CShopButton() : CWidgetComposition("", 0) {
    MakeOffscreen(mColourPicture);
    MakeOffscreen(mGreyPicture);
}

CShopButton::CShopButton(const wv::gui::CLoader::CTemplate* t) : CShopButton() { CShopButton::LoadFromTemplate(t); }

CShopButton::~CShopButton() = default;

const std::string& CShopButton::GetTypeId() const { return kTypeId; }

// ---- Template

void CShopButton::LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) {
    // Only state pictures present before this call are resized here; the front default takes the
    // button's size from the first state picture.
    if (!t) return;
    std::string images;
    t->FindAttribute("image", images);
    ReadStatePictures(images);
    if (mStatePictures[0]) {
        const Brisk::FRect r = mStatePictures[0]->GetRect();
        Resize(r.width, r.height);
    }
    Brisk::Rect front(Brisk::TruncToInt(x), Brisk::TruncToInt(y), Brisk::TruncToInt(width), Brisk::TruncToInt(height));
    t->GetRectValue("front_image_rect", front);
    ReadFrontPictures(front);
    t->GetFloatValue("fade_time", mFadeDuration);
    CWidgetComposition::LoadFromTemplate(t);
    // mState starts as kNotRead, so the first load always shows the normal picture, hiding the
    // others.
    if (mState != kNormal) {
        ShowPicture(kNormal);
        mState = kNormal;
    }
}

void CShopButton::ReadStatePictures(const std::string& value) {
    const std::vector<std::string> parts = SplitItemsAtBlanks(value);
    Brisk::Image* strip = nullptr;
    int frameWidth = 0, frameHeight = 0;
    // Only exactly five parts count as five ids; any other count, such as "a b", is looked up
    // whole as one strip cut into five equal frames side by side.
    if (parts.size() != kStateCount) {
        strip = FindProgressPicture(value);
        if (strip) {
            // A 500 x 60 strip gives five 100 x 60 frames; frame k starts at x = 100k.
            frameWidth = strip->GetWidth() / kStateCount;
            frameHeight = strip->GetHeight();
        } else {
            ShowBoardMessage("The shop button has no picture \"" + value + "\".");
        }
    }
    for (int k = 0; k < kStateCount; ++k) {
        if (mStatePictures[k]) RemoveWidget(mStatePictures[k]);
        PicturePtr picture;
        if (parts.size() == kStateCount) {
            picture = std::make_shared<wv::gui::CImageWidget>(parts[k], "", 0);
        } else {
            // Made by id, so that a saved game finds the picture again.
            wv::gui::CImage image;
            // An unknown strip leaves the image empty, after the message box, but each state still
            // gets a widget.
            if (strip) image.SetImage(value);
            picture = std::make_shared<wv::gui::CImageWidget>(image, "", 0);
            picture->GetImage().SetSourceRect(Brisk::Rect(k * frameWidth, 0, frameWidth, frameHeight));
            picture->Resize(float(frameWidth), float(frameHeight));
        }
        picture->GetImage().AddFlags(wv::gui::CImage::box_image);
        picture->Hide(true);
        AddWidget(picture);
        mStatePictures[k] = picture;
    }
}

void CShopButton::ReadFrontPictures(const Brisk::Rect& rect) {
    for (PicturePtr& front : mFrontPictures) {
        if (front) RemoveWidget(front);
        front = std::make_shared<wv::gui::CImageWidget>(wv::gui::CImage(), "", 0);
        AddWidget(front);
        front->Resize(float(rect.width), float(rect.height));
        front->MoveTo(float(rect.x), float(rect.y));
    }
    // Index 0 carries the grey copy and index 1 the colour copy; the colour one starts fully
    // transparent until UpdateF sets its alpha.
    mFrontPictures[1]->GetImage().SetColor(Brisk::Color(255, 255, 255, 0));
}

// ---- Item pictures

void CShopButton::SetFrontImage(const std::string& imageId) {
    mFrontImageId = imageId;
    // The id is kept anyway, so a later load can call this again with it.
    if (!mFrontPictures[0] || !mFrontPictures[1]) return;  // the template has not been read
    const Brisk::FRect r = mFrontPictures[0]->GetRect();
    // The size comes from front picture 0, which ReadFrontPictures set from "front_image_rect"; a
    // negative side becomes 0.
    const int w = std::max(Brisk::TruncToInt(r.width), 0), h = std::max(Brisk::TruncToInt(r.height), 0);
    MakeBlank(mColourPicture, w, h);
    MakeBlank(mGreyPicture, w, h);
    const std::pair<int, Brisk::DDImage*> shown[] = {{0, &mGreyPicture}, {1, &mColourPicture}};
    for (const auto& [index, picture] : shown) {
        wv::gui::CImage& image = mFrontPictures[index]->GetImage();
        image.SetImagePointer(picture);
        image.SetSourceRect(Brisk::Rect(0, 0, w, h));
        image.Resize(w, h);
    }
    // The blank pictures are made before the lookup, so an unknown or empty id leaves both item
    // pictures blank rather than stale.
    Brisk::Image* source = FindProgressPicture(imageId);
    if (!source) return;
    PaintStretched(mGreyPicture, source, w, h);
    PaintStretched(mColourPicture, source, w, h);
    // The grey copy is painted in colour first and then greyed in place.
    TurnGrey(mGreyPicture);
}

// ---- State

void CShopButton::ShowPicture(int state) {
    for (const PicturePtr& picture : mStatePictures)
        if (picture) picture->Hide(true);
    // Any state outside 0..4, such as kNotRead, leaves every state picture hidden.
    if (state >= 0 && state < kStateCount && mStatePictures[state]) mStatePictures[state]->Hide(false);
}

void CShopButton::ChangeState(int state) {
    if (state == mState) return;
    ShowPicture(state);
    mState = state;
}

void CShopButton::OnHide(bool hidden) {
    CWidgetComposition::OnHide(hidden);
    // The composition shows all its children again, so every state picture but the current one is
    // hidden once more.
    if (!hidden && mState != kNotRead) ShowPicture(mState);
}

void CShopButton::Buy(bool bought) { ChangeState(bought ? kBought : kNormal); }

void CShopButton::DisableButton(bool disabled) { ChangeState(disabled ? kDisabled : kNormal); }

void CShopButton::Report(const char* action) {
    if (parent) parent->OnAction(action, this);
}

// ---- Time and drawing

void CShopButton::UpdateF(float elapsed) {
    CWidgetComposition::UpdateF(elapsed);
    if (mState == kBought) {
        // Bought pins the colour copy fully visible and disabled hides it, whatever the pointer
        // does.
        mFadeTime = mFadeDuration;
    } else if (mState == kDisabled) {
        mFadeTime = 0.0f;
    } else {
        // The fade moves toward full while the pointer is over and back while it is not, kept
        // within 0..mFadeDuration.
        mFadeTime += mOver ? elapsed : -elapsed;
        mFadeTime = std::min(mFadeTime, mFadeDuration);
        mFadeTime = std::max(mFadeTime, 0.0f);
    }
    int alpha;
    if (mFadeDuration > 0.0f) {
        // With a duration of 300 and a fade time of 150 this gives trunc(0.5 * 255) = 127.
        alpha = std::clamp(Brisk::TruncToInt(mFadeTime / mFadeDuration * 255.0f), 0, 255);
    } else {
        // No fade (the side panel's amulet slots): the item shows in colour
        // whenever it can be pressed or is bought, grey only while disabled.
        alpha = mState == kDisabled ? 0 : 255;
    }
    if (mFrontPictures[1]) mFrontPictures[1]->GetImage().SetColor(Brisk::Color(255, 255, 255, alpha));
}

void CShopButton::Draw(Brisk::Graphics* g) {
    if (mOver) wv::gui::SetCursor(kShopHandCursor, false);
    CWidgetComposition::Draw(g);
}

void CShopButton::Resize(float newWidth, float newHeight) {
    CWidgetComposition::Resize(newWidth, newHeight);
    // The item pictures keep their template rectangle.
    for (const PicturePtr& picture : mStatePictures)
        if (picture) picture->Resize(newWidth, newHeight);
}

// ---- Mouse

void CShopButton::MouseMove(int px, int py) {
    const bool wasPointed = mPointed;
    const bool inside = Inside(float(px), float(py));
    mPointed = inside;
    mOver = false;
    // Pointing at an item tells the shop which one it is in every state, so
    // that it can say what an owned or too dear item does as well; only the
    // state and the hand cursor stay for items that can be bought.
    if (!wasPointed && inside) Report("over");
    // Disabled and bought buttons leave mOver false, so Draw shows no hand cursor for them.
    if (mState == kDisabled || mState == kBought) return;
    mOver = inside;
    if (!inside) {
        // Leaving the button returns it to normal from over and from down alike.
        ChangeState(kNormal);
        return;
    }
    if (mState == kNormal) ChangeState(kOver);
    wv::gui::SetCursor(kShopHandCursor, false);
}

void CShopButton::MouseDrag(int px, int py) {
    mPointed = Inside(float(px), float(py));
    mOver = false;
    if (mState == kDisabled || mState == kBought) return;
    if (mState != kDown) {
        // Only the picture changes here, and mState keeps its value.
        ShowPicture(kNormal);
        return;
    }
    // The state stays down, so that a release over the button still completes the press.
    mOver = Inside(float(px), float(py));
    if (mOver) {
        ShowPicture(kDown);
        wv::gui::SetCursor(kShopHandCursor, false);
    } else {
        // Outside while held, the over picture shows although the state stays down.
        ShowPicture(kOver);
    }
}

bool CShopButton::MouseDown(int px, int py, int /*button*/, int /*modifiers*/) {
    mOver = false;
    mPointed = Inside(float(px), float(py));
    if (!mPointed) return false;
    // A press on a disabled or bought button reports "disabled" and changes nothing.
    if (mState == kDisabled || mState == kBought) {
        Report("disabled");
        return false;
    }
    Report("over");
    mOver = true;
    wv::gui::SetCursor(kShopHandCursor, false);
    ChangeState(kDown);
    Report("down");
    // Every branch of this method returns false.
    return false;
}

void CShopButton::MouseUp(int px, int py, int /*button*/) {
    mOver = false;
    mPointed = Inside(float(px), float(py));
    if (mState == kDisabled || mState == kBought) return;
    // A release outside returns to normal without reporting "pressed".
    if (!mPointed) {
        ChangeState(kNormal);
        return;
    }
    Report("over");
    wv::gui::SetCursor(kShopHandCursor, false);
    mOver = true;
    const int before = mState;
    ChangeState(kOver);
    // "pressed" needs the down state from MouseDown; a release after a press that began elsewhere
    // only reports "over".
    if (before == kDown) Report("pressed");
}

}  // namespace k7
