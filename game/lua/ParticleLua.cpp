/*
 * Registers the particle system with Lua: emitters, actions, the particle widget, the node
 * classes, and free functions named like the node classes that build nodes under a
 * std::shared_ptr. Every class is held by a shared_ptr, so an object a script creates is owned by
 * that pointer. Where C++ takes an object over (AddAction, InsertParticle, AddParticleNode, and
 * node makers given an emitter), the wrappers recover that existing owner through weak_from_this.
 * RegisterParticleLua assembles the scopes in one module call: emitters and actions first, then
 * the widget, then NodeClasses, then NodeMakers, which must follow it, and last the widget
 * downcast.
 */
#include "game/lua/ParticleLua.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/graphics/CDieOnChildDiesAction.h"
#include "framework/graphics/CFadeAction.h"
#include "framework/graphics/CLuaAction.h"
#include "framework/graphics/CLuaEmitter.h"
#include "framework/graphics/CMaskMoveAction.h"
#include "framework/graphics/CMoveAction.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CRotateAction.h"
#include "framework/graphics/CShapeAmuletMoveAction.h"
#include "framework/graphics/CShapeParticleNode.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/lua/CLua.h"
#include "framework/lua_api/WidgetHandles.h"

namespace k7 {

namespace {

using Brisk::BriskVector2;
using Brisk::Color;
using wv::graphics::CParticleAction;
using wv::graphics::CParticleEmitter;
using wv::graphics::CParticleNode;
using wv::graphics::CShapeParticleNode;
using wv::graphics::CTextParticleNode;
using wv::graphics::ParticleEmitterPtr;
using wv::gui::CParticleWidget;
using wv::lua::CLua;

// The object a script hands over, under the shared owner it already has.
// Nil and an object that no shared pointer holds are refused: taking either
// over would leave the object with two owners, or none.
template <class T>
std::shared_ptr<T> OwnerOf(T* object, const char* what) {
    // A nil from Lua arrives as a null pointer; the message names the expected kind, for example
    // "Expected a particle node, got nil."
    if (!object) throw std::invalid_argument(std::string("Expected a ") + what + ", got nil.");
    // weak_from_this needs T to derive from std::enable_shared_from_this; lock yields an empty
    // pointer when no shared_ptr currently owns the object, such as one not created through a
    // shared_ptr.
    std::shared_ptr<T> owner = object->weak_from_this().lock();
    if (!owner)
        throw std::invalid_argument(std::string("This ") + what +
                                    " belongs to the program and cannot be handed over by a script.");
    // The returned pointer shares the existing control block, so the use count rises by one
    // instead of a second, independent owner being made.
    return owner;
}

// A node's emitter: nil makes a node without one.
ParticleEmitterPtr EmitterOf(CParticleEmitter* emitter) {
    // Unlike OwnerOf, a null emitter is accepted here and becomes an empty pointer; a non-null
    // emitter that no shared_ptr owns still throws.
    return emitter ? OwnerOf(emitter, "particle emitter") : nullptr;
}

// A nil action is ignored: a script may pass what it built only on some paths.
void AddAction(CParticleNode& node, CParticleAction* action) {
    // A non-null action without a shared owner still throws through OwnerOf; only nil is skipped.
    if (action) node.AddAction(OwnerOf(action, "particle action"));
}
// Unlike AddAction, a nil child is an error here, not ignored, and so is a child that no
// shared_ptr owns.
void InsertParticle(CParticleNode& node, CParticleNode* child) {
    node.InsertParticle(OwnerOf(child, "particle node"));
}
// Same rule as InsertParticle: the widget receives the node's existing owner, and nil or an
// unowned node becomes a Lua error.
void AddParticleNode(CParticleWidget& widget, CParticleNode* node) {
    widget.AddParticleNode(OwnerOf(node, "particle node"));
}

// The makers of nodes: the new node belongs to the script's value.
std::shared_ptr<CParticleNode> NewNode() { return std::make_shared<CParticleNode>(); }
// The two-argument maker: a nil emitter gives a node with no emitter, and the eternal flag goes to
// the constructor unchanged.
std::shared_ptr<CParticleNode> NewNodeWith(CParticleEmitter* emitter, bool eternal) {
    return std::make_shared<CParticleNode>(EmitterOf(emitter), eternal);
}
// The three shape makers share one Lua name and luabind picks one by the arguments:
// CShapeParticleNode() runs NewShapeNode, CShapeParticleNode(id, color) runs NewShapeNodeOf, and
// CShapeParticleNode(emitter, id, color, eternal) runs NewShapeNodeWith.
std::shared_ptr<CShapeParticleNode> NewShapeNode() { return std::make_shared<CShapeParticleNode>(); }
std::shared_ptr<CShapeParticleNode> NewShapeNodeOf(int shapeId, const Color& color) {
    return std::make_shared<CShapeParticleNode>(shapeId, color);
}
std::shared_ptr<CShapeParticleNode> NewShapeNodeWith(CParticleEmitter* emitter, int shapeId, const Color& color,
                                                     bool eternal) {
    return std::make_shared<CShapeParticleNode>(EmitterOf(emitter), shapeId, color, eternal);
}
// Likewise for text: CTextParticleNode() runs NewTextNode, CTextParticleNode(text, fontId) runs
// NewTextNodeOf, and the four-argument form with an emitter and the eternal flag runs
// NewTextNodeWith.
std::shared_ptr<CTextParticleNode> NewTextNode() { return std::make_shared<CTextParticleNode>(); }
std::shared_ptr<CTextParticleNode> NewTextNodeOf(const std::string& text, const std::string& fontId) {
    return std::make_shared<CTextParticleNode>(text, fontId);
}
std::shared_ptr<CTextParticleNode> NewTextNodeWith(CParticleEmitter* emitter, const std::string& text,
                                                   const std::string& fontId, bool eternal) {
    return std::make_shared<CTextParticleNode>(EmitterOf(emitter), text, fontId, eternal);
}

// Every action kind is registered with CParticleAction as its base and a shared_ptr holder, so
// luabind can pass any of them where a CParticleAction* is expected, for example to AddAction.
template <class Action>
using ActionClass = luabind::class_<Action, CParticleAction, std::shared_ptr<Action>>;

// The base class carries the emitter operations; the two derived classes add only constructors,
// each taking the CLua machine pointer, one or two strings and a float.
luabind::scope EmitterClasses() {
    using luabind::class_;
    using luabind::constructor;
    using wv::graphics::CLuaEmitter;
    using wv::graphics::CLuaParamStringEmitter;
    return class_<CParticleEmitter, std::shared_ptr<CParticleEmitter>>("CParticleEmitter")
               .def("Update", &CParticleEmitter::Update)
               .def("Emit", &CParticleEmitter::Emit)
               .def("Start", &CParticleEmitter::Start)
               .def("Stop", &CParticleEmitter::Stop),
           class_<CLuaEmitter, CParticleEmitter, std::shared_ptr<CLuaEmitter>>("CLuaEmitter")
               .def(constructor<CLua*, const std::string&, float>()),
           class_<CLuaParamStringEmitter, CParticleEmitter, std::shared_ptr<CLuaParamStringEmitter>>(
               "CLuaParamStringEmitter")
               .def(constructor<CLua*, const std::string&, const std::string&, float>());
}

// Fifteen concrete action kinds, each bound with a constructor only; scripts drive them through
// the Do and timing methods inherited from CParticleAction.
luabind::scope ActionClasses() {
    using luabind::constructor;
    using namespace wv::graphics;
    using Vector = const BriskVector2&;
    return luabind::class_<CParticleAction, std::shared_ptr<CParticleAction>>("CParticleAction")
               .def("OnceActionTime", &CParticleAction::OnceActionTime)
               .def("PeriodActionTime", &CParticleAction::PeriodActionTime)
               .def("StartActionTime", &CParticleAction::StartActionTime)
               .def("EndActionTime", &CParticleAction::EndActionTime)
               .def("Do", &CParticleAction::Do),
           ActionClass<CSpiralMoveAction>("CSpiralMoveAction").def(constructor<Vector, Vector, float, bool>()),
           ActionClass<CMaskMoveAction>("CMaskMoveAction").def(constructor<int>()),
           ActionClass<CRotateAction>("CRotateAction").def(constructor<float>()),
           ActionClass<CColorAction>("CColorAction").def(constructor<const Color&, const Color&, float>()),
           ActionClass<CChangeSizeAction>("CChangeSizeAction").def(constructor<Vector, Vector>()),
           ActionClass<CScaleAction>("CScaleAction").def(constructor<float, float>()),
           ActionClass<CCycleFadeAction>("CCycleFadeAction").def(constructor<float, float>()),
           ActionClass<CFadeAction>("CFadeAction").def(constructor<int, int>()),
           ActionClass<CShapeAmuletMoveAction>("CShapeAmuletMoveAction")
               .def(constructor<Vector, Vector, Vector, Vector>()),
           ActionClass<CBezierMoveAction>("CBezierMoveAction").def(constructor<Vector, Vector, Vector, Vector>()),
           ActionClass<CLuaStringAction>("CLuaStringAction").def(constructor<CLua*, const std::string&>()),
           ActionClass<CLuaAction>("CLuaAction").def(constructor<CLua*, const std::string&>()),
           ActionClass<CDieOnChildDiesAction>("CDieOnChildDiesAction").def(constructor<>()),
           ActionClass<CLineMoveAction>("CLineMoveAction").def(constructor<Vector, Vector>()),
           ActionClass<CMoveAction>("CMoveAction").def(constructor<>());
}

// Adding actions and children goes through the owner-checking wrappers above rather than through
// the node's own members.
luabind::scope NodeClasses() {
    using luabind::class_;
    using Node = CParticleNode;
    // GetImage is overloaded in C++, so each overload is picked by an explicit member-pointer
    // type, and both are then bound under the one Lua name GetImage.
    wv::gui::CImage& (Node::*getImage)() = &Node::GetImage;
    const wv::gui::CImage& (Node::*getConstImage)() const = &Node::GetImage;
    // The picture reference keeps its node alive while a script holds it.
    const auto keepsNode = luabind::dependency(luabind::result, _1);
    // Vectors and colours go to scripts as copies of their own.
    return class_<Node, std::shared_ptr<Node>>("CParticleNode")
               .def("AddAction", &AddAction)
               .def("InsertParticle", &InsertParticle)
               .def("SetLifetime", &Node::SetLifetime)
               .def("GetLifetime", &Node::GetLifetime)
               .def("GetLifeCounter", &Node::GetLifeCounter)
               .def("SetAngle", &Node::SetAngle)
               .def("GetAngle", &Node::GetAngle)
               .def("SetSize", &Node::SetSize)
               .def("GetSize", +[](const Node& n) { return n.GetSize(); })
               .def("SetScale", &Node::SetScale)
               .def("GetScale", &Node::GetScale)
               .def("SetPosition", &Node::SetPosition)
               .def("GetPosition", +[](const Node& n) { return n.GetPosition(); })
               .def("GetPrevPosition", +[](const Node& n) { return n.GetPrevPosition(); })
               .def("SetSpeed", &Node::SetSpeed)
               .def("GetSpeed", +[](const Node& n) { return n.GetSpeed(); })
               .def("SetAccel", &Node::SetAccel)
               .def("GetAccel", +[](const Node& n) { return n.GetAccel(); })
               .def("SetImage", &Node::SetImage)
               .def("GetImage", getImage, keepsNode)
               .def("GetImage", getConstImage, keepsNode)
               .def("SetEternal", &Node::SetEternal)
               .def("IsEternal", &Node::IsEternal)
               .def("SetColor", &Node::SetColor)
               .def("GetColor", +[](const Node& n) { return n.GetColor(); })
               .def("Start", &Node::Start)
               .def("Stop", &Node::Stop)
               .def("Destroy", &Node::Destroy)
               .def("IsDead", &Node::IsDead)
               .def("GetParticleNumber", &Node::GetParticleNumber)
               .def("SetDrawMode", &Node::SetDrawMode)
               // The parent keeps its child; the script may change it (and
               // keeps it alive while it holds it).
               .def("GetParticle", &Node::GetParticle)
               .def("Update", &Node::Update),
           class_<CShapeParticleNode, Node, std::shared_ptr<CShapeParticleNode>>("CShapeParticleNode"),
           class_<CTextParticleNode, Node, std::shared_ptr<CTextParticleNode>>("CTextParticleNode");
}

// The functions take the names of the node classes over, so they come after
// them: a script makes nodes by calling those names.
luabind::scope NodeMakers() {
    using luabind::def;
    // The makers are registered after the classes in the same module; which one runs depends on
    // the arguments, for example CParticleNode() calls NewNode and CParticleNode(emitter, true)
    // calls NewNodeWith.
    return def("CShapeParticleNode", &NewShapeNodeOf), def("CShapeParticleNode", &NewShapeNode),
           def("CShapeParticleNode", &NewShapeNodeWith), def("CTextParticleNode", &NewTextNodeOf),
           def("CTextParticleNode", &NewTextNode), def("CTextParticleNode", &NewTextNodeWith),
           def("CParticleNode", &NewNode), def("CParticleNode", &NewNodeWith);
}

}  // namespace

void RegisterParticleLua(lua_State* L) {
    using luabind::constructor;
    // The widget's AddParticleNode goes through the owner-checking wrapper while its other methods
    // are bound directly; it can be created with no arguments or with a string and an unsigned
    // int.
    luabind::module(L)[
        EmitterClasses(),
        ActionClasses(),
        luabind::class_<CParticleWidget, wv::gui::CBaseWidget, std::shared_ptr<CParticleWidget>>("CParticleWidget")
            .def(constructor<>())
            .def(constructor<const std::string&, unsigned int>())
            .def("AddParticleNode", &AddParticleNode)
            .def("GetParticleNode", &CParticleWidget::GetParticleNode)
            .def("Update", &CParticleWidget::Update)
            .def("Start", &CParticleWidget::Start)
            .def("Stop", &CParticleWidget::Stop)
            .def("Destroy", &CParticleWidget::Destroy),
        NodeClasses(),
        NodeMakers(),
        wv::lua::DownCastFunction<CParticleWidget>("ConvertToCParticleWidget")
    ];
}

}  // namespace k7
