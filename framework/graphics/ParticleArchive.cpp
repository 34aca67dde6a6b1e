// Archive layout of particle nodes, emitters, actions and the particle widget
// (the pattern is described in framework/gui/widgets/WidgetArchive.cpp).
// To add a field later: raise the class's version (BOOST_CLASS_VERSION in
// ParticleArchive.h) to N and serialize the field only `if (version >= N)`,
// keeping its default for older files.
#include "framework/graphics/ParticleArchive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <cmath>

#include "engine/base/SavedGameBudget.h"
#include "engine/base/SavedGameLimits.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/ImageFont.h"
#include "framework/lua/CLuaRefSerializator.h"

namespace wv {
namespace graphics {

using boost::serialization::base_object;
using Brisk::RequireArchive;
using Brisk::saved::Budget;
using Brisk::saved::BudgetOf;

namespace {

// A machine reference, by the machine's id.
template <class Archive>
void ArchiveMachine(Archive& ar, CLuaMachineRef& reference) {
    // On saving, the current machine is written by its id. On loading, the serializator fills
    // `machine` from that id, and the reference is then rebuilt from it.
    lua::CLua* machine = reference.Get();
    lua::CLuaRefSerializator id(machine);
    ar & id;
    if constexpr (Archive::is_loading::value) reference = CLuaMachineRef(machine);
}

}  // namespace

namespace {

// The particle's place, motion, size and times within what can be drawn
// (engine/base/SavedGameLimits.h).
void RequireParticleValues(const CParticleNode& node) {
    using namespace Brisk::saved;
    // The current, previous and start positions are each held to the position range, x and y
    // alike.
    for (const Brisk::BriskVector2& at : {node.GetPosition(), node.GetPrevPosition(), node.GetStartPosition()}) {
        RequirePosition(at.x, "a particle's position is out of range");
        RequirePosition(at.y, "a particle's position is out of range");
    }
    RequireSpeed(node.GetSpeed().x, "a particle's speed is out of range");
    RequireSpeed(node.GetSpeed().y, "a particle's speed is out of range");
    RequireMagnitude(node.GetAccel().x, "a particle's acceleration is out of range");
    RequireMagnitude(node.GetAccel().y, "a particle's acceleration is out of range");
    // The size may be negative here, within plus or minus kMaxSide. ChargeNodeDrawn counts only
    // positive sizes from actions.
    RequireArchive(Within(node.GetSize().x, -kMaxSide, kMaxSide) && Within(node.GetSize().y, -kMaxSide, kMaxSide),
                   "a particle's size is out of range");
    RequireScale(node.GetScale(), "a particle's scale is out of range");
    RequireMagnitude(node.GetAngle(), "a particle's angle is out of range");
    // Both the full lifetime and the counter toward it use the time range.
    RequireTime(node.GetLifetime(), "a particle's lifetime is out of range");
    RequireTime(node.GetLifeCounter(), "a particle's lifetime is out of range");
}

// What a node draws at each frame of the picture it shows (`width` x
// `height`, unless the picture has a size of its own), at the most its
// actions reach in play: the largest size and scale its size and scale
// actions give it (as the node takes them: positive, within the ranges),
// turned when it is or an action turns it, and see-through when it is
// tinted so or an action fades it.
void ChargeNodeDrawn(Budget& budget, const CParticleNode& node, int width, int height) {
    using Brisk::saved::kMaxScale;
    using Brisk::saved::kMaxSide;
    const gui::CImage& image = node.GetImage();
    const gui::CIntVector size = image.GetSize();
    // An image with a nonzero size of its own wins over the caller's width and height. A plain
    // node passes 0 x 0, so only the image's own size counts for it.
    const bool sized = size.x != 0 || size.y != 0;
    double w = sized ? size.x : width, h = sized ? size.y : height;
    // The scale starts from the image's own, taken as an absolute value, and only grows as actions
    // are seen.
    double scale = std::fabs(double(image.GetScale()));
    bool turned = image.GetAngle() != 0.0f;
    bool fades = false;
    for (const ParticleActionPtr& action : node.GetActions()) {
        const CParticleAction* what = action.get();
        if (const auto* scaling = dynamic_cast<const CScaleAction*>(what)) {
            // Each end of a scaling counts only when it is positive, capped at kMaxScale. For
            // example, from 0.5 to 3 on an image of scale 1 gives 3, while from -2 to 0 leaves 1.
            for (float reached : {scaling->from, scaling->to})
                if (reached > 0.0f) scale = std::max(scale, double(std::min(reached, kMaxScale)));
        } else if (const auto* sizing = dynamic_cast<const CChangeSizeAction*>(what)) {
            for (const Brisk::BriskVector2& reached : {sizing->from, sizing->to}) {
                // Sides grow the same way: only positive ends count, each is capped at kMaxSide,
                // and w and h are taken separately.
                if (reached.x > 0.0f) w = std::max(w, double(std::min(reached.x, kMaxSide)));
                if (reached.y > 0.0f) h = std::max(h, double(std::min(reached.y, kMaxSide)));
            }
        } else if (const auto* turning = dynamic_cast<const CRotateAction*>(what)) {
            // Any nonzero turning speed marks the drawing as turned.
            turned = turned || turning->speed != 0.0f;
        } else if (dynamic_cast<const CFadeAction*>(what) || dynamic_cast<const CCycleFadeAction*>(what)) {
            // Either fade action marks the drawing as see-through, whatever its alphas.
            fades = true;
        }
    }
    Brisk::Color tint = image.GetColor();
    if (fades) tint.alpha = 0;
    // The drawing is charged at its largest reach. For example, a 10 x 20 picture that a scaling
    // takes to 3 is charged as 30 x 60.
    budget.ChargeDrawn(w * scale, h * scale, Budget::DrawingOf(turned, tint));
}

// A point an action moves a particle to or through: a position.
void RequirePoint(const Brisk::BriskVector2& point, const char* what) {
    Brisk::saved::RequirePosition(point.x, what);
    Brisk::saved::RequirePosition(point.y, what);
}

}  // namespace

template <class Archive>
void CParticleNode::serialize(Archive& ar, unsigned /*version*/) {
    // A failed read lets the children go: a crafted file can make nodes hold
    // each other.
    if constexpr (Archive::is_loading::value) {
        // If the read fails later, the children list is emptied, so nodes that hold each other
        // through shared pointers do not keep one another alive.
        ar.OnFailure([this] { std::list<ParticleNodePtr>().swap(children); });
        // Each node read counts as one particle toward the budget, before any of its fields are
        // read.
        BudgetOf(ar).Charge(Budget::kParticles, 1);
    }
    // Actions and children are read through shared pointers, so an object met twice in the archive
    // is shared, not duplicated.
    ar & actions & children;
    // The state is archived as an index held between stopped and destroyed. Anything outside that
    // range fails the read with the given message.
    gui::ArchiveIndex(ar, state, stopped, destroyed, "a particle state is out of range");
    ar & lifetime & lifeCounter & angle & speed & acceleration & size & scale & position & prevPosition &
        startPosition & color;
    if constexpr (Archive::is_loading::value) {
        // The node charges its picture itself, once it knows its actions.
        const Budget::HolderDrawingScope own(BudgetOf(ar));
        ar & image;
    } else {
        ar & image;
    }
    ar & eternal & parentLink & emitter & drawMode;
    if constexpr (Archive::is_loading::value) {
        // A loaded node must come without a parent link, so a file cannot tie it to a parent.
        RequireArchive(parentLink == nullptr, "a particle has a parent link");
        RequireParticleValues(*this);
        // Null actions or children fail the read, so each entry can be used without a check
        // afterwards.
        for (const auto& action : actions) RequireArchive(action != nullptr, "a particle holds an empty action");
        for (const auto& child : children) RequireArchive(child != nullptr, "a particle holds an empty child");
        // A node without a picture is not charged here. Text and shape nodes charge again with
        // their rendered sizes after this base read.
        if (image.GetImagePointer()) ChargeNodeDrawn(BudgetOf(ar), *this, 0, 0);
    }
}

// Reading renders the text again.
template <class Archive>
void CTextParticleNode::serialize(Archive& ar, unsigned /*version*/) {
    // The base is read first, so the node's actions are known when the text's drawing is charged.
    ar & base_object<CParticleNode>(*this) & text & fontId;
    if constexpr (Archive::is_loading::value) {
        Budget& budget = BudgetOf(ar);
        // The text is charged by its length in bytes, whether or not its font exists.
        budget.ChargeText(text.size());
        if (Brisk::ImageFont* font = RenderFont()) {
            const auto [width, height] = RenderSize(*font);
            // The picture is charged at the same padded size that RebuildImage will render.
            budget.ChargePictures(width, height);
            ChargeNodeDrawn(budget, *this, width, height);
        }
        // The old picture is dropped because RebuildImage keeps an existing one.
        rendered.reset();
        RebuildImage();
    }
}

// Reading renders the piece again.
template <class Archive>
void CShapeParticleNode::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleNode>(*this) & shapeId & shapeColor;
    if constexpr (Archive::is_loading::value) {
        // Shape ids run from -1, which means no piece, up to kMaxCount.
        Brisk::saved::RequireIndex(shapeId, -1, Brisk::saved::kMaxCount, "a particle's shape is out of range");
        rendered.reset();
        gui::CImage piece;
        // Charging happens only when a piece will be rendered, so id -1, the default colour or a
        // piece the game lacks charges nothing.
        if (FindPiece(piece)) {
            const gui::CIntVector frame = piece.GetImageSize();
            BudgetOf(ar).ChargePictures(frame.x, frame.y);
            ChargeNodeDrawn(BudgetOf(ar), *this, frame.x, frame.y);
            // Render is called with the piece already found, so it is not looked up a second time.
            Render(piece);
        }
    }
}

template <class Archive>
void CParticleEmitter::serialize(Archive& ar, unsigned /*version*/) {
    // Every emitter read counts as one particle, as nodes and actions do.
    if constexpr (Archive::is_loading::value) BudgetOf(ar).Charge(Budget::kParticles, 1);
    ar & active;
}

// A saved game is outside input: the functions its particles name are called
// only when the scripts list them for particles (ParticleFunctions.h), unless
// the reader trusts the archive with code.
template <class Archive>
void CLuaEmitter::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleEmitter>(*this);
    ArchiveMachine(ar, machine);
    ar & function & interval & time;
    if constexpr (Archive::is_loading::value) {
        Brisk::saved::RequireTime(interval, "a particle emitter's interval is out of range");
        Brisk::saved::RequireTime(time, "a particle emitter's time is out of range");
        // An archive that does not trust code sets listedOnly, which limits the emitter to the
        // functions the scripts list.
        listedOnly = !ar.TrustsCode();
    }
}

template <class Archive>
void CLuaParamStringEmitter::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleEmitter>(*this);
    ArchiveMachine(ar, machine);
    // The parameter sits between the function and the timing, so this layout differs from
    // CLuaEmitter's.
    ar & function & parameter & interval & time;
    if constexpr (Archive::is_loading::value) {
        Brisk::saved::RequireTime(interval, "a particle emitter's interval is out of range");
        Brisk::saved::RequireTime(time, "a particle emitter's time is out of range");
        listedOnly = !ar.TrustsCode();
    }
}

template <class Archive>
void CParticleAction::serialize(Archive& ar, unsigned /*version*/) {
    // Each action read counts as one particle toward the budget.
    if constexpr (Archive::is_loading::value) BudgetOf(ar).Charge(Budget::kParticles, 1);
    ar & time & start & end;
    // The mode is an index held between no_window and period.
    gui::ArchiveIndex(ar, mode, no_window, period, "a particle action mode is out of range");
    ar & spare & fired;
    if constexpr (Archive::is_loading::value) {
        for (float at : {time, start, end}) Brisk::saved::RequireTime(at, "a particle action's time is out of range");
        // spare may be any number within the magnitude range.
        Brisk::saved::RequireMagnitude(spare, "a particle action's number is out of range");
    }
}

template <class Archive>
void CMoveAction::serialize(Archive& ar, unsigned /*version*/) {
    // Nothing beyond the base is archived for this action.
    ar & base_object<CParticleAction>(*this);
}

template <class Archive>
void CDieOnChildDiesAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this);
}

template <class Archive>
void CLineMoveAction::serialize(Archive& ar, unsigned /*version*/) {
    // Both ends of the line must lie within the position range.
    ar & base_object<CParticleAction>(*this) & from & to;
    if constexpr (Archive::is_loading::value) {
        RequirePoint(from, "a line move's end is out of range");
        RequirePoint(to, "a line move's end is out of range");
    }
}

template <class Archive>
void CChangeSizeAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this) & from & to;
    if constexpr (Archive::is_loading::value) {
        using Brisk::saved::kMaxSide;
        // Sizes are checked only for range and may be negative. The node ignores non-positive
        // sizes when the action applies them.
        for (float side : {from.x, from.y, to.x, to.y})
            RequireArchive(Brisk::saved::Within(side, -kMaxSide, kMaxSide), "a size change's size is out of range");
    }
}

template <class Archive>
void CRotateAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this) & speed;
    if constexpr (Archive::is_loading::value) Brisk::saved::RequireMagnitude(speed, "a rotation's speed is out of range");
}

template <class Archive>
void CMaskMoveAction::serialize(Archive& ar, unsigned /*version*/) {
    // -1 is allowed, which is the same range as a shape particle's id.
    ar & base_object<CParticleAction>(*this) & shapeId;
    if constexpr (Archive::is_loading::value)
        Brisk::saved::RequireIndex(shapeId, -1, Brisk::saved::kMaxCount, "a mask move's shape is out of range");
}

template <class Archive>
void CFadeAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this) & from & to & finished;
    if constexpr (Archive::is_loading::value) {
        using Brisk::saved::kMaxChannel;
        // Alphas here are ints between -kMaxChannel and kMaxChannel. The cycle fade below keeps
        // the same range in floats.
        for (int alpha : {from, to})
            Brisk::saved::RequireIndex(alpha, -kMaxChannel, kMaxChannel, "a fade's alpha is out of range");
    }
}

template <class Archive>
void CCycleFadeAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this) & edge & middle;
    if constexpr (Archive::is_loading::value) {
        const float channel = float(Brisk::saved::kMaxChannel);
        for (float alpha : {edge, middle})
            RequireArchive(Brisk::saved::Within(alpha, -channel, channel), "a fade's alpha is out of range");
    }
}

template <class Archive>
void CScaleAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this) & from & to;
    if constexpr (Archive::is_loading::value) {
        Brisk::saved::RequireScale(from, "a scaling's scale is out of range");
        Brisk::saved::RequireScale(to, "a scaling's scale is out of range");
    }
}

template <class Archive>
void CColorAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this) & cycle & from & to;
    // Only the cycle is checked. from and to are colours, taken as they are read.
    if constexpr (Archive::is_loading::value) Brisk::saved::RequireTime(cycle, "a colour change's cycle is out of range");
}

template <class Archive>
void CBezierMoveAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this) & p0 & p1 & p2 & p3;
    if constexpr (Archive::is_loading::value)
        for (const auto* point : {&p0, &p1, &p2, &p3}) RequirePoint(*point, "a curve's point is out of range");
}

template <class Archive>
void CShapeAmuletMoveAction::serialize(Archive& ar, unsigned /*version*/) {
    // All four points are checked, including p3. In play, p3.y is replaced by the bar top.
    ar & base_object<CParticleAction>(*this) & p0 & p1 & p2 & p3;
    if constexpr (Archive::is_loading::value)
        for (const auto* point : {&p0, &p1, &p2, &p3}) RequirePoint(*point, "a curve's point is out of range");
}

template <class Archive>
void CSpiralMoveAction::serialize(Archive& ar, unsigned /*version*/) {
    // inward needs no range check. angle and speed use the magnitude range.
    ar & base_object<CParticleAction>(*this) & p0 & p1 & angle & inward & speed;
    if constexpr (Archive::is_loading::value) {
        RequirePoint(p0, "a spiral's point is out of range");
        RequirePoint(p1, "a spiral's point is out of range");
        Brisk::saved::RequireMagnitude(angle, "a spiral's angle is out of range");
        Brisk::saved::RequireMagnitude(speed, "a spiral's speed is out of range");
    }
}

template <class Archive>
void CLuaAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this);
    ArchiveMachine(ar, machine);
    ar & function;
    // Without code trust, the action may call only the functions the scripts list for actions.
    if constexpr (Archive::is_loading::value) listedOnly = !ar.TrustsCode();
}

// A saved game is outside input: its Lua text is kept (and written again) but
// runs only when the reader trusts the archive with code.
template <class Archive>
void CLuaStringAction::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CParticleAction>(*this);
    ArchiveMachine(ar, machine);
    ar & code;
    // The code is still read, so it can be written back unchanged, but inert keeps it from
    // running.
    if constexpr (Archive::is_loading::value) inert = !ar.TrustsCode();
}

// Every class with a serialize above is listed here once and exported again at the end of the
// file.
BRISK_ARCHIVE_MEMBER(CParticleNode);
BRISK_ARCHIVE_MEMBER(CTextParticleNode);
BRISK_ARCHIVE_MEMBER(CShapeParticleNode);
BRISK_ARCHIVE_MEMBER(CParticleEmitter);
BRISK_ARCHIVE_MEMBER(CLuaEmitter);
BRISK_ARCHIVE_MEMBER(CLuaParamStringEmitter);
BRISK_ARCHIVE_MEMBER(CParticleAction);
BRISK_ARCHIVE_MEMBER(CMoveAction);
BRISK_ARCHIVE_MEMBER(CDieOnChildDiesAction);
BRISK_ARCHIVE_MEMBER(CLineMoveAction);
BRISK_ARCHIVE_MEMBER(CChangeSizeAction);
BRISK_ARCHIVE_MEMBER(CRotateAction);
BRISK_ARCHIVE_MEMBER(CMaskMoveAction);
BRISK_ARCHIVE_MEMBER(CFadeAction);
BRISK_ARCHIVE_MEMBER(CCycleFadeAction);
BRISK_ARCHIVE_MEMBER(CScaleAction);
BRISK_ARCHIVE_MEMBER(CColorAction);
BRISK_ARCHIVE_MEMBER(CBezierMoveAction);
BRISK_ARCHIVE_MEMBER(CShapeAmuletMoveAction);
BRISK_ARCHIVE_MEMBER(CSpiralMoveAction);
BRISK_ARCHIVE_MEMBER(CLuaAction);
BRISK_ARCHIVE_MEMBER(CLuaStringAction);

}  // namespace graphics

namespace gui {

template <class Archive>
void CParticleWidget::serialize(Archive& ar, unsigned /*version*/) {
    // Nodes are held through shared pointers, and every one must be present.
    ar & boost::serialization::base_object<CBaseWidget>(*this) & nodes;
    if constexpr (Archive::is_loading::value)
        for (const auto& node : nodes) Brisk::RequireArchive(node != nullptr, "a particle widget holds no node");
}

BRISK_ARCHIVE_MEMBER(CParticleWidget);

}  // namespace gui
}  // namespace wv

// These exports let Boost write and read each type through a base-class pointer, such as an action
// held as a ParticleActionPtr.
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CParticleNode)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CTextParticleNode)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CShapeParticleNode)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CParticleEmitter)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CLuaEmitter)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CLuaParamStringEmitter)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CParticleAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CBezierMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CShapeAmuletMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CColorAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CDieOnChildDiesAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CSpiralMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CFadeAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CChangeSizeAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CCycleFadeAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CLuaAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CLuaStringAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CMaskMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CLineMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CRotateAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::graphics::CScaleAction)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CParticleWidget)
