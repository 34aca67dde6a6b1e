#pragma once
// A button of the shop. It shows one of five state pictures (normal, over,
// down, disabled, bought) and over it a picture of the item: a grey copy that
// is always there and a colour copy that fades in while the pointer is over
// the button, stays fully visible once the item is bought and is hidden while
// the button is disabled. It reports "over" when the pointer comes over it (in
// any state), "down", "pressed" and "disabled" to its parent; the scripts
// answer with Buy or DisableButton.
//
// Template keyword "shop_button": keys "image" (five picture ids separated by
// single blanks, or one picture cut into five frames side by side),
// "front_image_rect" (x y width height of the item picture; default the
// button's own rectangle) and "fade_time" (milliseconds; 0 or absent: no fade,
// the item is in colour unless the button is disabled).
#include <array>
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/graphics/DDImage.h"
#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace gui {
class CImageWidget;
}
}  // namespace wv

namespace k7 {

class CShopButton : public wv::gui::CWidgetComposition {
public:
    enum State { kNormal = 0, kOver = 1, kDown = 2, kDisabled = 3, kBought = 4, kNotRead = 5 };

    CShopButton();
    explicit CShopButton(const wv::gui::CLoader::CTemplate* t);
    ~CShopButton() override;

    void Draw(Brisk::Graphics* g) override;
    void UpdateF(float elapsed) override;
    const std::string& GetTypeId() const override;
    // The button and its five state pictures take the size.
    void Resize(float newWidth, float newHeight) override;
    void MouseMove(int px, int py) override;
    void MouseDrag(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    void LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) override;
    // Shown again, the button shows its state's picture alone (a composition
    // would show all five).
    void OnHide(bool hidden) override;

    // Bought (true) or normal (false).
    void Buy(bool bought);
    // Disabled (true) or normal (false).
    void DisableButton(bool disabled);
    // Makes the item's pictures from the picture with that id; an unknown id
    // leaves them blank.
    void SetFrontImage(const std::string& imageId);

    int GetState() const { return mState; }
    bool IsOver() const { return mOver; }
    float GetFadeTime() const { return mFadeTime; }
    float GetFadeDuration() const { return mFadeDuration; }
    const std::string& GetFrontImageId() const { return mFrontImageId; }
    const std::shared_ptr<wv::gui::CImageWidget>& GetStatePicture(int state) const { return mStatePictures[state]; }
    const std::shared_ptr<wv::gui::CImageWidget>& GetFrontPicture(int index) const { return mFrontPictures[index]; }
    Brisk::DDImage& GetColourPicture() { return mColourPicture; }
    Brisk::DDImage& GetGreyPicture() { return mGreyPicture; }

    static const std::string kTypeId;  // "CShopButton"
    static constexpr int kStateCount = 5;

private:
    using PicturePtr = std::shared_ptr<wv::gui::CImageWidget>;

    void ChangeState(int state);
    void ShowPicture(int state);
    void Report(const char* action);
    void ReadStatePictures(const std::string& value);
    void ReadFrontPictures(const Brisk::Rect& rect);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    // Fields in the order saved games know them.
    std::array<PicturePtr, kStateCount> mStatePictures;
    std::array<PicturePtr, 2> mFrontPictures;
    int mState = kNotRead;
    bool mOver = false;
    float mFadeTime = 0.0f;
    float mFadeDuration = 0.0f;
    std::string mFrontImageId;
    Brisk::DDImage mColourPicture;
    Brisk::DDImage mGreyPicture;
    // The last pointer event was inside, in any state (not saved).
    bool mPointed = false;
};

}  // namespace k7
