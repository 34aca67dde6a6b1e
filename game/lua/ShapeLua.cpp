#include "game/lua/ShapeLua.h"

#include <memory>

#include "framework/lua/LuabindInclude.h"
#include "game/board/CFillShape.h"
#include "game/board/CShape.h"
#include "game/board/CSwitchShape.h"

namespace k7 {

void RegisterShapeLua(lua_State* L) {
    using luabind::class_;
    using luabind::constructor;
    wv::gui::CImage& (CShape::*getImage)() = &CShape::GetImage;
    // The picture reference keeps its shape alive while a script holds it.
    const auto keepsShape = luabind::dependency(luabind::result, _1);
    // The operations that the derived shapes override are bound once, on
    // CShape: the call dispatches on the shape's own class.
    luabind::module(L)[
        luabind::def("PurgeShapes", &PurgeShapes),
        class_<CShape, wv::gui::CWidgetComposition, std::shared_ptr<CShape>>("CShape")
            .def(constructor<int, const Brisk::Color&>())
            .def("GetShapeColor", &CShape::GetShapeColor)
            .def("GetShapeID", &CShape::GetShapeID)
            .def("GetType", &CShape::GetType)
            .def("IsEqualID", &CShape::IsEqualID)
            .def("GetImage", getImage, keepsShape)
            .def("SetBonusScore", &CShape::SetBonusScore)
            .def("GetBonusScore", &CShape::GetBonusScore)
            .def("OnPickupShape", &CShape::OnPickupShape)
            .def("OnInsertShape", &CShape::OnInsertShape),
        class_<CFillShape, CShape, std::shared_ptr<CFillShape>>("CFillShape")
            .def(constructor<float>())
            .def("AddColor", &CFillShape::AddColor),
        class_<CSwitchShape, CShape, std::shared_ptr<CSwitchShape>>("CSwitchShape")
            .def(constructor<float, const Brisk::Color&>())
            .def("AddID", &CSwitchShape::AddID)
    ];
}

}  // namespace k7
