#include <memory>
#include <string>
#include <vector>

#include "game/board/CPipeline.h"
#include "game/board/tests/ConveyorFixture.h"
#include "game/core/CConstantsStore.h"

namespace {

using k7::CPipeline;
using ShapePtr = std::shared_ptr<k7::CShape>;

class PipelineTest : public conveyortest::ConveyorTest {
protected:
    // A pipeline of the given size made from a template, with the tuning set first.
    std::shared_ptr<CPipeline> Make(const std::string& offset, const std::string& speed, int w = 500, int h = 60) {
        k7::CConstantsStore::Group& group = k7::CConstantsStore::Instance().GetGroup("pipeline");
        group["offset"] = offset;
        group["speed"] = speed;
        const std::string body = "<pipeline id='belt' width='" + std::to_string(w) + "' height='" +
                                 std::to_string(h) + "'/>";
        return std::make_shared<CPipeline>(templates.Load(body, "pipeline"));
    }

    // Runs frames of `frame` ms until `until` ms of simulated time have passed.
    void RunTo(CPipeline& pipeline, float& now, float until, float frame = 20.0f) {
        while (now < until) {
            pipeline.UpdateF(frame);
            now += frame;
        }
    }

    static std::vector<float> Xs(const CPipeline& pipeline) {
        std::vector<float> xs;
        for (const ShapePtr& shape : pipeline.GetShapes()) xs.push_back(shape->GetRect().x);
        return xs;
    }
};

TEST_F(PipelineTest, TemplateReadsTheTuningAndClips) {
    struct Case {
        const char* offset;
        const char* speed;
        int wantOffset;
        float wantSpeed;
    } cases[] = {
        {"10", "100", 10, 100.0f},
        {"", "", 0, 0.0f},  // missing: nothing moves
        {"7.9px", "2.5e1", 7, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        auto pipeline = Make(c.offset, c.speed);
        EXPECT_EQ(pipeline->GetOffset(), c.wantOffset);
        EXPECT_FLOAT_EQ(pipeline->GetSpeed(), c.wantSpeed);
        EXPECT_TRUE(pipeline->IsClipped());
        EXPECT_EQ(pipeline->GetId(), "belt");
        EXPECT_EQ(pipeline->GetRect().width, 500.0f);
    }
}

// Shapes 60 wide, offset 10, 100 px/s, 20 ms frames (2 px a frame): each
// shape enters at the right edge and slides to its stop (60 - 10) * i.
TEST_F(PipelineTest, ShapesEnterAtTheRightEdgeAndQueueUpOverlapping) {
    auto pipeline = Make("10", "100");
    float now = 0.0f;
    pipeline->AddShape(Block(101, 60, 40, 5));
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{500}));

    struct Row {
        float time;
        int addShape;  // id of a shape added after the row is checked, 0 for none
        std::vector<float> xs;
    } rows[] = {
        {20, 0, {498}},
        {1000, 102, {400}},
        {1020, 0, {398, 498}},
        {2000, 103, {300, 400}},
        {5000, 0, {0, 100, 200}},
        {5500, 0, {0, 50, 150}},
        {6000, 0, {0, 50, 100}},
        {8000, 0, {0, 50, 100}},
    };
    for (const Row& row : rows) {
        RunTo(*pipeline, now, row.time);
        SCOPED_TRACE(row.time);
        EXPECT_EQ(Xs(*pipeline), row.xs);
        if (row.addShape) pipeline->AddShape(Block(row.addShape, 60, 40, 5));
    }
    for (const ShapePtr& shape : pipeline->GetShapes()) EXPECT_EQ(shape->GetRect().y, 5.0f);  // y is the script's
    // The newest shape is first in the child list, so drawn last: on top.
    EXPECT_EQ(pipeline->GetChildren().front(), pipeline->GetShape(2));
}

TEST_F(PipelineTest, AShapeEntersBehindTheLastOneWhenTheQueueReachesPastTheEdge) {
    struct Case {
        int width;
        float lastX;
        float want;
    } cases[] = {
        {500, 150, 500},  // max(150 + 60 - 10, 500)
        {120, 150, 200},  // the queue reaches beyond the edge
        {200, 150, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto pipeline = Make("10", "100", c.width);
        pipeline->AddShape(Block(101, 60, 40));
        pipeline->GetShape(0)->MoveTo(c.lastX, 0);
        pipeline->AddShape(Block(102, 60, 40));
        EXPECT_EQ(pipeline->GetShape(1)->GetRect().x, c.want);
    }
}

TEST_F(PipelineTest, ShapesAtOrBelowTheirStopStayPut) {
    auto pipeline = Make("10", "100");
    for (int id : {101, 102, 103}) pipeline->AddShape(Block(id, 60, 40));
    pipeline->GetShape(0)->MoveTo(-5, 0);   // front already left of 0
    pipeline->GetShape(1)->MoveTo(20, 0);   // below its stop 50
    pipeline->GetShape(2)->MoveTo(100, 0);  // exactly at its stop
    pipeline->UpdateF(500.0f);
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{-5, 20, 100}));
}

TEST_F(PipelineTest, HideShapesFadesTheQueueAndAnEmptyQueueHoldsTheFade) {
    auto pipeline = Make("0", "0");
    auto a = Block(101, 60, 40);
    pipeline->AddShape(a);
    pipeline->HideShapes(500.0f);
    pipeline->UpdateF(250.0f);
    EXPECT_EQ(a->GetImage().GetColor(), Brisk::Color(255, 255, 255, 127));
    pipeline->UpdateF(250.0f);
    EXPECT_EQ(a->GetImage().GetColor().alpha, 0);
    EXPECT_FALSE(pipeline->IsFading());
    // A shape added after the fade keeps its colour.
    auto late = Block(102, 60, 40);
    pipeline->AddShape(late);
    pipeline->UpdateF(100.0f);
    EXPECT_EQ(late->GetImage().GetColor().alpha, 255);

    // With no shape the fade waits; the first shape added picks it up.
    pipeline->Clear();
    pipeline->HideShapes(500.0f);
    pipeline->UpdateF(400.0f);
    EXPECT_TRUE(pipeline->IsFading());
    auto b = Block(103, 60, 40);
    pipeline->AddShape(b);
    pipeline->UpdateF(250.0f);
    EXPECT_EQ(b->GetImage().GetColor().alpha, 127);

    // Clear stops it.
    pipeline->Clear();
    EXPECT_FALSE(pipeline->IsFading());
}

TEST_F(PipelineTest, QueueOperations) {
    auto pipeline = Make("10", "0");
    EXPECT_EQ(pipeline->EnumShapes(), 0);
    k7::RemoveFirstShape(pipeline.get());  // empty: nothing
    k7::RemoveFirstShape(nullptr);
    pipeline->AddShape(nullptr);
    EXPECT_EQ(pipeline->EnumShapes(), 0);

    auto a = Block(101, 60, 40), b = Block(102, 60, 40), c = Block(103, 60, 40);
    for (const ShapePtr& s : {a, b, c}) pipeline->AddShape(s);
    EXPECT_EQ(pipeline->GetShape(1), b);
    EXPECT_EQ(pipeline->GetShape(3), nullptr);
    EXPECT_EQ(pipeline->GetShapeNumber(c), 2);
    EXPECT_EQ(pipeline->GetShapeNumber(Block(102, 60, 40)), -1);  // identity, not equal id
    EXPECT_EQ(a->GetParent(), pipeline.get());

    pipeline->RemoveShape(Block(104, 60, 40));  // absent: nothing
    pipeline->RemoveShapeAt(-1);
    pipeline->RemoveShapeAt(3);
    EXPECT_EQ(pipeline->EnumShapes(), 3);

    k7::RemoveFirstShape(pipeline.get());
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(pipeline->GetShape(0), b);
    pipeline->RemoveShape(c);
    EXPECT_EQ(pipeline->EnumShapes(), 1);
    pipeline->UpdateF(0.0f);  // removed children leave the list at the next update
    EXPECT_EQ(pipeline->GetChildren().size(), 1u);

    pipeline->Clear();
    pipeline->UpdateF(0.0f);
    EXPECT_EQ(pipeline->EnumShapes(), 0);
    EXPECT_TRUE(pipeline->GetChildren().empty());
    EXPECT_EQ(b->GetParent(), nullptr);
}

// A pipeline at (100, 200) of its parent; shapes 60 wide, offset 10, settled
// at 0 (id 101) and 50 (id 102): they overlap on local x 50..59.
TEST_F(PipelineTest, APressOnAShapeTellsTheScriptAndIsNeverTaken) {
    auto pipeline = Make("10", "1000");
    pipeline->MoveTo(100, 200);
    pipeline->AddShape(Block(101, 60, 40, 10));
    pipeline->AddShape(Block(102, 60, 40, 10));
    pipeline->UpdateF(1000.0f);
    ASSERT_EQ(Xs(*pipeline), (std::vector<float>{0, 50}));

    struct Case {
        const char* what;
        int x, y, button;
        const char* calls;
    } cases[] = {
        {"left on the front shape", 110, 215, 0, "2:101;"},
        {"right on the front shape", 110, 215, 1, "2:101;"},
        {"middle", 110, 215, 2, ""},
        {"in the overlap: the newer shape, drawn on top", 155, 215, 0, "2:102;"},
        {"last column of the back shape", 209, 215, 0, "2:102;"},
        {"inside the pipeline, above the shapes", 110, 205, 0, ""},
        {"outside the pipeline", 99, 215, 0, ""},
    };
    wv::lua::CLua& lua = Lua();
    pipeline->SetLua(&lua);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lua.RunString("calls = ''"));
        EXPECT_FALSE(pipeline->MouseDown(c.x, c.y, c.button, 0));
        EXPECT_EQ(Global("calls"), c.calls);
    }
    EXPECT_EQ(pipeline->EnumShapes(), 2);  // the script decides what happens to the shape

    // Without a machine nothing is called.
    pipeline->SetLua(nullptr);
    ASSERT_TRUE(lua.RunString("calls = ''"));
    EXPECT_FALSE(pipeline->MouseDown(110, 215, 0, 0));
    EXPECT_EQ(Global("calls"), "");
    EXPECT_TRUE(Texts().empty());

    // A failing handler goes to the machine's error report; play goes on.
    pipeline->SetLua(&lua);
    ASSERT_TRUE(lua.RunString("function on_pickup_shape() error('no hands') end"));
    EXPECT_FALSE(pipeline->MouseDown(110, 215, 0, 0));
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().caption, "Lua Error!");
    EXPECT_NE(boxes.Boxes().back().text.find("no hands"), std::string::npos);
    EXPECT_EQ(pipeline->EnumShapes(), 2);
}

}  // namespace
