/*
 * Gives scripts CImage as a class they make from an image id. Unlike the widgets it has no
 * shared-pointer holder. Its flags become class constants such as CImage.mirrored, and its calls
 * cover size, centre, angle, scale, colour, source rectangle, flags and animation time and frames.
 */
#include "framework/lua_api/ImageLua.h"

#include "framework/gui/CImage.h"
#include "framework/lua/LuabindInclude.h"

namespace wv {
namespace lua {

using gui::CImage;

// GetSize, GetCenterPos, GetColor and GetSourceRect are bound through lambdas that return by
// value. The unary plus turns each lambda, which captures nothing, into a plain function pointer
// that def accepts, and luabind passes the image as its first argument.
void RegisterImageLua(lua_State* L) {
    // Values kept by reference in the image go to Lua as copies of their own.
    luabind::module(L)[
        luabind::class_<CImage>("CImage")
            .def(luabind::constructor<const std::string&>())
            .enum_("flags")[luabind::value("backward_animation", CImage::backward_animation),
                            luabind::value("mirrored", CImage::mirrored),
                            luabind::value("stop_animation", CImage::stop_animation),
                            luabind::value("box_image", CImage::box_image),
                            luabind::value("center_pos", CImage::center_pos)]
            .def("Resize", &CImage::Resize)
            .def("GetSize", +[](const CImage& i) { return i.GetSize(); })
            .def("SetImage", &CImage::SetImage)
            .def("GetImageId", &CImage::GetImageId)
            .def("GetImageSize", &CImage::GetImageSize)
            .def("SetCenterPos", &CImage::SetCenterPos)
            .def("GetCenterPos", +[](const CImage& i) { return i.GetCenterPos(); })
            .def("SetAngle", &CImage::SetAngle)
            .def("GetAngle", &CImage::GetAngle)
            .def("SetScale", &CImage::SetScale)
            .def("GetScale", &CImage::GetScale)
            .def("SetColor", &CImage::SetColor)
            .def("GetColor", +[](const CImage& i) { return i.GetColor(); })
            .def("SetSourceRect", &CImage::SetSourceRect)
            .def("GetSourceRect", +[](const CImage& i) { return i.GetSourceRect(); })
            .def("SetFlags", &CImage::SetFlags)
            .def("GetFlags", &CImage::GetFlags)
            .def("AddFlags", &CImage::AddFlags)
            .def("RemFlags", &CImage::RemFlags)
            .def("IsAnimated", &CImage::IsAnimated)
            .def("PlayAnimationTimes", &CImage::PlayAnimationTimes)
            .def("IsAnimating", &CImage::IsAnimating)
            .def("RandomizeTime", &CImage::RandomizeTime)
            .def("SetTime", &CImage::SetTime)
            .def("GetTime", &CImage::GetTime)
            .def("GetCurrentFrame", &CImage::GetCurrentFrame)
            .def("GetFrameCount", &CImage::GetFrameCount)
    ];
}

}  // namespace lua
}  // namespace wv
