#pragma once
// The conveyor of the board: a clipped strip along which shapes enter at the
// right edge and slide left until they queue up against its left end, each
// overlapping the one ahead of it by the pipeline's offset. Scripts feed it
// with AddShape, take shapes away, and are told through "on_pickup_shape"
// when the player presses on a shape. Template keyword "pipeline".
//
// Every queued shape is also a child of the pipeline: the queue gives the
// order, the child list the drawing. Newer shapes are drawn over older ones,
// so a press in the overlap of two shapes picks the newer, visible one.
//
// Tuning: group "pipeline" of the constants store, read when a pipeline is
// made from a template: "offset" (pixels, integer) and "speed" (pixels per
// second); missing values are 0 (a speed of 0 keeps the queue still).
#include <list>
#include <memory>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace lua {
class CLua;
}
}  // namespace wv

namespace k7 {

class CShape;

class CPipeline : public wv::gui::CWidgetComposition {
public:
    using ShapePtr = std::shared_ptr<CShape>;

    // A pipeline to be read back from a saved game: empty, no tuning.
    CPipeline();
    // Built from the template, clipped, with the tuning of the constants store.
    explicit CPipeline(const wv::gui::CLoader::CTemplate* t);
    ~CPipeline() override;

    // Moves the shapes and runs the hide fade, after the composition's own
    // fractional update.
    void UpdateF(float elapsed) override;
    // A left or right press on a shape calls "on_pickup_shape"(pipeline,
    // shape). Never takes the press, and the shapes never see it.
    bool MouseDown(int px, int py, int button, int modifiers) override;
    const std::string& GetTypeId() const override;

    // Appends the shape behind the last one (an empty pointer is ignored). It
    // keeps its y and enters at the right edge, or further right when the
    // queue reaches beyond it.
    void AddShape(const ShapePtr& shape);
    // The shape at the queue position; empty when the position is not below the count.
    ShapePtr GetShape(unsigned int position) const;
    int EnumShapes() const { return int(mShapes.size()); }
    // The queue position of that very shape, -1 when it is not queued here.
    int GetShapeNumber(const ShapePtr& shape) const;
    // Takes the shape out of the queue and the children; nothing when absent.
    void RemoveShape(const ShapePtr& shape);
    // Removal by queue position; a position outside the queue does nothing.
    void RemoveShapeAt(int position);
    // Takes every shape out and stops a running hide fade.
    void Clear();
    void SetLua(wv::lua::CLua* machine) { mLua = machine; }
    wv::lua::CLua* GetLua() const { return mLua; }
    // Fades every queued shape out over `ms` milliseconds (0 or less: no fade).
    void HideShapes(float ms);

    int GetOffset() const { return mOffset; }
    float GetSpeed() const { return mSpeed; }
    bool IsFading() const { return mFadeLength > 0.0f; }
    const std::list<ShapePtr>& GetShapes() const { return mShapes; }

    static const std::string kTypeId;  // "CPipeline"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    void MoveShapes(float elapsed);
    void StepFade(float elapsed);

    // Fields in the order saved games know them.
    int mOffset = 0;
    float mSpeed = 0.0f;
    float mFadeLength = 0.0f;
    float mFadeLeft = 0.0f;
    std::list<ShapePtr> mShapes;
    wv::lua::CLua* mLua = nullptr;
};

// Lua's RemoveFirstShape: removes the front shape; nothing for an empty queue
// or a null pipeline.
void RemoveFirstShape(CPipeline* pipeline);

}  // namespace k7
