/*
 * Tests how ShowMessageBox picks where a box goes. An installed sink such as MessageBoxRecorder
 * comes first; nested recorders stack, and the outer one returns when the inner ends. Without a
 * sink, a shower set by SetGraphicalMessageBox answers. Without either, the box is printed to
 * standard error as "caption: text" and answered with its first button.
 */
#include "platform/MessageBox.h"
#include "platform/testing/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

TEST(MessageBoxTest, DefaultAnswerIsTheFirstButton) {
    EXPECT_EQ(DefaultAnswer(BoxButtons::Ok), BoxAnswer::Ok);
    EXPECT_EQ(DefaultAnswer(BoxButtons::OkCancel), BoxAnswer::Ok);
    EXPECT_EQ(DefaultAnswer(BoxButtons::YesNo), BoxAnswer::Yes);
    EXPECT_EQ(DefaultAnswer(BoxButtons::YesNoCancel), BoxAnswer::Yes);
}

TEST(MessageBoxTest, RecorderKeepsBoxesAndAnswers) {
    {
        MessageBoxRecorder rec(BoxAnswer::No);
        EXPECT_EQ(ShowMessageBox({"Keep it?", "Question", BoxButtons::YesNo, BoxIcon::Question}), BoxAnswer::No);
        {
            MessageBoxRecorder inner;  // default answers; stacks on the outer one
            EXPECT_EQ(ShowMessageBox({"t", "c", BoxButtons::YesNoCancel}), BoxAnswer::Yes);
            EXPECT_EQ(inner.Count(), 1u);
        }
        EXPECT_EQ(ShowMessageBox({"Lua says no", "Lua Error!"}), BoxAnswer::No);  // the outer is back
        // The box shown while the inner recorder was installed went only to it, so the outer
        // recorder holds two boxes, not three.
        auto boxes = rec.Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "Keep it?");
        EXPECT_EQ(boxes[0].caption, "Question");
        EXPECT_EQ(boxes[0].buttons, BoxButtons::YesNo);
        EXPECT_EQ(boxes[0].icon, BoxIcon::Question);
        EXPECT_EQ(boxes[1].caption, "Lua Error!");
    }
    // No sink left: the box goes to standard error.
    ::testing::internal::CaptureStderr();
    ShowMessageBox({"x", "y"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "y: x\n");
}

TEST(MessageBoxTest, WithoutSinkPrintsAndGivesDefault) {
    struct Case {
        BoxRequest request;
        std::string printed;
        BoxAnswer answer;
    } cases[] = {
        {{"Some files are modified or missing.", "Error!"}, "Error!: Some files are modified or missing.\n",
         BoxAnswer::Ok},
        {{"Keep it?\r\nReally?", "3D", BoxButtons::YesNo}, "3D: Keep it?\nReally?\n", BoxAnswer::Yes},
        {{"caf\xE9 \x80", "M", BoxButtons::OkCancel}, "M: caf\xC3\xA9 \xE2\x82\xAC\n", BoxAnswer::Ok},  // Windows-1252
        {{"caf\xC3\xA9", "M"}, "M: caf\xC3\xA9\n", BoxAnswer::Ok},  // already UTF-8
    };
    // Printing turns CRLF into LF and converts text that is not valid UTF-8 to UTF-8, while text
    // that is already valid UTF-8 is printed as given.
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessageBox(c.request), c.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed);
    }
}

TEST(MessageBoxTest, GraphicalShowerServesWhenNoSinkIsInstalled) {
    int shown = 0;
    SetGraphicalMessageBox([&](const BoxRequest&) {
        ++shown;
        return BoxAnswer::Cancel;
    });
    // The shower's own answer, Cancel, is returned instead of the default.
    EXPECT_EQ(ShowMessageBox({"a", "b", BoxButtons::OkCancel}), BoxAnswer::Cancel);
    {
        MessageBoxRecorder rec;  // a sink comes first
        ShowMessageBox({"a", "b"});
    }
    // Only the first box reached the shower; the one shown under the recorder did not.
    EXPECT_EQ(shown, 1);
    SetGraphicalMessageBox(nullptr);
    ::testing::internal::CaptureStderr();
    // With the shower cleared, the OkCancel box falls back to printing and to Ok, its first
    // button.
    EXPECT_EQ(ShowMessageBox({"a", "b", BoxButtons::OkCancel}), BoxAnswer::Ok);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "b: a\n");
}

TEST(MessageBoxTest, SinkMaySwapWhileOtherThreadsShowBoxes) {
    MessageBoxRecorder base;
    std::atomic<bool> stop{false};
    std::atomic<int> shown{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                ShowMessageBox({"t", "c"});
                ++shown;
            }
        });
    // The loop runs at least 200 times and keeps going until the threads have shown 100 boxes, so
    // sinks are installed and removed while three threads keep showing boxes; the test needs this
    // to finish without crashing or hanging.
    for (int i = 0; i < 200 || shown < 100; ++i) {
        MessageBoxRecorder swap;  // installs and removes a sink each pass
    }
    stop = true;
    for (auto& th : threads) th.join();
    EXPECT_GE(shown.load(), 100);
}

}  // namespace
