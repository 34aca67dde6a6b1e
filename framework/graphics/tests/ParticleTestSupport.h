#pragma once
// What the particle tests share: a resource manager with a few generated
// pictures and a font of fixed metrics, fake game services, a memory canvas
// and an action that runs a test's own code inside a node's update.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/graphics/CGameServices.h"
#include "framework/graphics/CParticleAction.h"
#include "framework/graphics/CParticleNode.h"

namespace ptest {

// Every character 10 pixels wide, ascent 12, height 16. A drawn text leaves a
// 1-pixel mark in its colour at its start (x, baseline y).
class TestFont : public Brisk::ImageFont {
public:
    TestFont();
    int GetAscent() const override { return 12; }
    int GetHeight() const override { return 16; }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    int CharWidth(char) override { return 10; }
    int CharWidthKern(char, char) override { return 10; }
    void DrawString(Brisk::Graphics* g, int x, int y, const std::string& text, const Brisk::Color& color,
                    const Brisk::Rect& clip) override;
    Brisk::Font* Duplicate() override { return new TestFont(); }
};

// Pictures:
//   "red":   4 x 4 opaque 0xFFFF0000      "blue": 2 x 2 opaque 0xFF0000FF
//   "mask1": 5 x 4, only (3, 2) opaque    "clear": 4 x 4, fully transparent
//   "piece": 6 x 4 opaque 0xFF808080
// Font "test": a TestFont.
// Installs itself as the framework's resource manager for as long as it lives.
class TestResources {
public:
    TestResources();
    ~TestResources();
    Brisk::MemoryImage* Image(const std::string& id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Game services of a test: shape 3 is the "piece" picture, shape 7 has the
// hole picture "mask1", shape 8 "clear"; the amulet bar top is `barTop` while
// `hasAmuletPlace` is set. Registered for as long as it lives.
class FakeGameServices : public wv::graphics::CGameServices {
public:
    FakeGameServices() { wv::graphics::SetGameServices(this); }
    ~FakeGameServices() override { wv::graphics::SetGameServices(nullptr); }
    bool GetShapeImage(int shapeId, const Brisk::Color& color, wv::gui::CImage& image) override;
    std::string GetShapeHoleImage(int shapeId) override;
    bool GetAmuletBarTop(float& y) override;

    bool hasAmuletPlace = false;
    float barTop = 0.0f;
};

// Whether two pixels differ by at most 2 in every channel (a zero pixel only
// matches zero).
bool Near(uint32_t a, uint32_t b);

// A memory image cleared to 0 and a context on it.
struct Canvas {
    Canvas(int w, int h);
    uint32_t At(int x, int y) const { return image.Bits()[y * image.GetWidth() + x]; }
    Brisk::MemoryImage image;
    std::unique_ptr<Brisk::Graphics> g;
};

// An action that runs `fn` on every Do, after advancing its clock.
class FnAction : public wv::graphics::CParticleAction {
public:
    explicit FnAction(std::function<void(wv::graphics::CParticleNode&)> fn) : fn(std::move(fn)) {}
    void Do(wv::graphics::CParticleNode& node, float elapsed) override {
        Advance(elapsed);
        ++calls;
        fn(node);
    }
    std::function<void(wv::graphics::CParticleNode&)> fn;
    int calls = 0;
};

inline wv::graphics::ParticleNodePtr MakeNode(float lifetime = 1000.0f) {
    auto node = std::make_shared<wv::graphics::CParticleNode>();
    node->SetLifetime(lifetime);
    return node;
}

}  // namespace ptest
