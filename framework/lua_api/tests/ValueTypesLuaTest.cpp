// Value types and image references from scripts: constructors, fields, the
// colour comparison, and copies that never alias the program's values.
#include "framework/lua_api/tests/LuaApiTestSupport.h"

namespace luatest {
namespace {

using ValueTypesLua = LuaApiTest;

TEST_F(ValueTypesLua, ValuesConstructReadAndWrite) {
    // A three-argument CColor gets alpha 255, and == compares all four channels, so an alpha of
    // 254 or a blue of 4 makes the colours differ. Channels are stored as given, so 300 reads back
    // unchanged. CIntInsets takes left, top, right, bottom, and writing one field leaves the
    // others. Constructors reject wrong argument counts: CColor needs three or four, CIntInsets
    // four, and CRect none or four.
    RunAll({
        {"colour", R"(
            local c = CColor(1, 2, 3)
            eq(c.mRed, 1) eq(c.mGreen, 2) eq(c.mBlue, 3) eq(c.mAlpha, 255)
            assert(c == CColor(1, 2, 3, 255), "equal colours")
            assert(not (c == CColor(1, 2, 3, 254)), "alpha counts")
            assert(c ~= CColor(1, 2, 4), "blue counts")
            c.mRed = 300  -- channels are not clamped
            eq(c.mRed, 300)
            local d = CColor(5, 6, 7, 8)
            eq(d.mAlpha, 8))"},
        {"int insets in the order left, top, right, bottom", R"(
            local i = CIntInsets(1, 2, 3, 4)
            eq(i.left, 1) eq(i.top, 2) eq(i.right, 3) eq(i.bottom, 4)
            i.top = -7
            eq(i.top, -7) eq(i.right, 3))"},
        {"rectangles", R"(
            local r = CRect()
            eq(r.mX, 0) eq(r.mY, 0) eq(r.mWidth, 0) eq(r.mHeight, 0)
            r = CRect(1, 2, 3, 4)
            eq(r.mX, 1) eq(r.mY, 2) eq(r.mWidth, 3) eq(r.mHeight, 4)
            r.mWidth = 30
            eq(r.mWidth, 30)
            local f = CFRect(0.5, 1.5, 2.5, 3.5)
            eq(f.mX, 0.5) eq(f.mHeight, 3.5)
            f.mY = -0.25
            eq(f.mY, -0.25)
            eq(CFRect().mWidth, 0))"},
        {"wrong constructor arguments", R"(
            fails(function() return CColor(1, 2) end, "No matching overload")
            fails(function() return CIntInsets() end, "No matching overload")
            fails(function() return CRect(1, 2, 3) end, "No matching overload"))"},
    });
}

TEST_F(ValueTypesLua, ImageReferences) {
    // The flags are single bits, so mirrored + box_image = 2 + 8 = 10, removing mirrored leaves 8,
    // and SetFlags replaces everything, leaving 16. GetSize starts at the picture's 8 × 8 and
    // follows Resize, and SetImage keeps the 30 set while GetImageSize reports the new 200. With 4
    // cels of 250 ms, time 300 is frame 1 and a full cycle is 1000, the bound for RandomizeTime.
    // Getters return copies, and an unknown id keeps its name with frame -1 and size 0.
    RunAll({
        {"flag constants", R"(
            eq(CImage.backward_animation, 1) eq(CImage.mirrored, 2) eq(CImage.stop_animation, 4)
            eq(CImage.box_image, 8) eq(CImage.center_pos, 16)
            local i = CImage("red")
            i:AddFlags(CImage.mirrored + CImage.box_image)
            eq(i:GetFlags(), 10)
            i:RemFlags(CImage.mirrored)
            eq(i:GetFlags(), 8)
            i:SetFlags(CImage.center_pos)
            eq(i:GetFlags(), 16))"},
        {"image and sizes", R"(
            local i = CImage("strip")
            eq(i:GetImageId(), "strip")
            local s = i:GetImageSize()
            eq(s.x, 8) eq(s.y, 8)
            eq(i:GetSize().x, 8)
            i:Resize(30, 40)
            eq(i:GetSize().x, 30) eq(i:GetSize().y, 40)
            i:SetImage("wide")
            eq(i:GetImageId(), "wide")
            eq(i:GetImageSize().x, 200)
            eq(i:GetSize().x, 30))"},
        {"transform", R"(
            local i = CImage("red")
            i:SetCenterPos(1.5, -2)
            eq(i:GetCenterPos().x, 1.5) eq(i:GetCenterPos().y, -2)
            i:SetAngle(0.5) eq(i:GetAngle(), 0.5)
            i:SetScale(2) eq(i:GetScale(), 2)
            i:SetSourceRect(CRect(1, 2, 3, 4))
            local r = i:GetSourceRect()
            eq(r.mX, 1) eq(r.mHeight, 4))"},
        {"values come back as copies", R"(
            local i = CImage("red")
            i:SetColor(CColor(10, 20, 30, 40))
            local c = i:GetColor()
            assert(c == CColor(10, 20, 30, 40))
            c.mRed = 99
            eq(i:GetColor().mRed, 10, "the image's colour after changing the copy")
            local v = i:GetCenterPos()
            v.x = 77
            eq(i:GetCenterPos().x, 0)
            local r = i:GetSourceRect()
            r.mX = 5
            eq(i:GetSourceRect().mX, 0))"},
        {"animation", R"(
            local i = CImage("strip")  -- 4 cels, 250 ms each
            assert(i:IsAnimated())
            eq(i:GetFrameCount(), 4)
            i:SetTime(300)
            eq(i:GetTime(), 300)
            eq(i:GetCurrentFrame(), 1)
            assert(not i:IsAnimating())
            i:PlayAnimationTimes(2)
            assert(i:IsAnimating())
            i:RandomizeTime()
            assert(i:GetTime() >= 0 and i:GetTime() < 1000)
            assert(not CImage("red"):IsAnimated()))"},
        {"unknown image id", R"(
            local i = CImage("no such image")
            eq(i:GetImageId(), "no such image")
            eq(i:GetCurrentFrame(), -1)
            eq(i:GetImageSize().x, 0))"},
    });
}

}  // namespace
}  // namespace luatest
