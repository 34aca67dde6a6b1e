// Movie widgets and hint bubbles from scripts. No movie plays: "movie.swf"
// stands in through the picture resource "movie" (180 x 80), "red.swf"
// through "red" (20 x 10).
#include "framework/gui/widgets/CFlashHintWidget.h"
#include "framework/lua_api/tests/LuaApiTestSupport.h"

namespace luatest {
namespace {

// Templates shared by both tests: a movie template and a hint template, loaded once per test by a
// non-tracking loader into the global "templates".
class FlashLua : public LuaApiTest {
protected:
    void SetUp() override {
        LuaApiTest::SetUp();
        // With insets in the order left, top, right, bottom and red's 20 × 10, the template hint
        // is expected at 1 + 20 + 3 = 24 wide and 2 + 10 + 4 = 16 high; the movie template's
        // height of 20 overrides the movie's own 80.
        luabind::globals(L())["file"] = WriteTemplates(
            "<movie flash='movie.swf' height='20'/>"
            "<hint id='th' back='grey' up_arrow='arrow' down_arrow='arrow' insets='1 2 3 4' flash='red.swf'/>");
        // ASSERT here ends the test before any snippet runs if the templates fail to load.
        ASSERT_EQ("", Run("templates = CLoader(false) templates:LoadFile(file)"));
    }
};

TEST_F(FlashLua, MovieWidget) {
    // Opening never resizes; PlayFlash resizes only when its second argument is true, to the
    // movie's 180 × 80, and an unknown movie resets the width to 0. The template case keeps the
    // movie's width but takes the template's height.
    RunAll({
        {"from a name", R"(
            local f = CFlashWidget("movie.swf", "f", 2)
            eq(f:GetTypeId(), "CFlashWidget") eq(f:GetId(), "f") eq(f:GetLayer(), 2)
            eq(f:GetRect().mWidth, 0, "opening does not resize")
            f:PlayFlash("movie.swf", false) eq(f:GetRect().mWidth, 0)
            f:PlayFlash("movie.swf", true) eq(f:GetRect().mWidth, 180) eq(f:GetRect().mHeight, 80)
            f:PlayFlash("missing.swf", true) eq(f:GetRect().mWidth, 0)
            eq(ConvertToCFlashWidget(f):GetId(), "f"))"},
        {"from a template", R"(
            local f = CFlashWidget(templates:GetTemplate("movie"))
            eq(f:GetRect().mWidth, 180) eq(f:GetRect().mHeight, 20, "the template's height wins")
            root:AddWidget(f)
            eq(ConvertToCFlashWidget(root:GetWidget("")):GetRect().mWidth, 180))"},
        {"down-casts", R"(
            eq(ConvertToCFlashWidget(CImageWidget("red", "i", 1)), nil)
            eq(ConvertToCFlashHintWidget(CFlashWidget("movie.swf", "f", 1)), nil)
            fails(function() CFlashWidget("movie.swf", "f") end, "No matching overload"))"},
    });
}

TEST_F(FlashLua, HintBubble) {
    // The bubble wraps the movie in its insets: 180 × 80 with 10 on each side gives 200 × 100, and
    // red.swf gives 20 + 20 = 40 by 10 + 20 = 30. Resize does not override this size. With arrow
    // offset 5, pointing at (300, 400) is expected to place the bubble at (100, 295), and pointing
    // at (50, 60) at (50, 70).
    RunAll({
        {"made by a script", R"(
            local h = CFlashHintWidget(CImage("grey"), CImage("arrow"), CImage("arrow"), "movie.swf", machine, "h", 1)
            eq(h:GetTypeId(), "CFlashHintWidget") eq(h:GetId(), "h")
            eq(h:GetRect().mWidth, 180) eq(h:GetRect().mHeight, 80)
            root:AddWidget(h)
            h:SetInsets(CIntInsets(10, 10, 10, 10))
            eq(h:GetRect().mWidth, 200) eq(h:GetRect().mHeight, 100)
            h:SetArrowOffset(5)
            h:PointHintTo(300, 400)
            eq(h:GetRect().mX, 100) eq(h:GetRect().mY, 295) eq(h:GetRect().mWidth, 200)
            h:PointHintTo(50, 60)
            eq(h:GetRect().mX, 50) eq(h:GetRect().mY, 70)
            h:Resize(500, 500) eq(h:GetRect().mWidth, 200, "the movie sizes the bubble")
            h:PlayFlash("red.swf")
            eq(h:GetRect().mWidth, 40) eq(h:GetRect().mHeight, 30)
            h:SetUpdateHandler("on_update")
            eq(ConvertToCFlashHintWidget(h):GetId(), "h")
            eq(ConvertToCLuaWindow(h):GetId(), "h")
            eq(ConvertToCFlashHintWidget(CLuaWindow(machine, CImage("red"), "w", 1)), nil))"},
        {"from a template", R"(
            local h = CFlashHintWidget(templates:GetTemplate("hint"))
            eq(h:GetId(), "th")
            eq(h:GetRect().mWidth, 24) eq(h:GetRect().mHeight, 16))"},
        {"wrong arguments", R"(
            fails(function() CFlashHintWidget(CImage("grey"), CImage("arrow"), CImage("arrow"), "m.swf", "h", 1) end,
                  "No matching overload")
            local h = CFlashHintWidget(templates:GetTemplate("hint"))
            fails(function() h:SetInsets(1, 2, 3, 4) end, "No matching overload"))"},
    });
    // Errors the machine reports through OnError do not reach Run's result, so they are checked
    // here after all snippets.
    EXPECT_EQ(std::vector<std::string>(), machine->errors);
}

}  // namespace
}  // namespace luatest
