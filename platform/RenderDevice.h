#pragma once
#include <cstdint>
#include <string>

#include "platform/Surface.h"

namespace platform {

// Texture pixel formats a render device may offer, as bits of a set.
namespace TextureFormats {
constexpr unsigned kA8R8G8B8 = 1;  // 32-bit words 0xAARRGGBB
constexpr unsigned kA4R4G4B4 = 2;  // 16-bit words 0xARGB
constexpr unsigned kR5G6B5 = 4;    // 16-bit words, no alpha
constexpr unsigned kPalette = 8;   // 8-bit indices (no device here offers it)
}  // namespace TextureFormats

// What a started device offers. Texture sizes are in texels; an aspect of 0
// means any.
struct RenderCaps {
    int minTextureWidth = 1;
    int minTextureHeight = 1;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    int maxAspect = 0;
    unsigned formats = 0;  // TextureFormats bits
};

// Who the device is: the texts the hardware self-test identifies the card by.
struct RenderIdentity {
    std::string description;  // renderer and card names
    std::string driver;       // path of the driver library, or empty
    bool accelerated = false;
    int desktopBits = 32;
    int desktopWidth = 0;
    int desktopHeight = 0;
};

// A vertex already in target pixels. The engine places pixel centres at whole
// coordinates; the device shifts by half a pixel where its own convention
// differs, so that the same vertices cover the same pixels everywhere.
struct RenderVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint32_t color = 0xFFFFFFFF;  // 0xAARRGGBB; modulates texture colour and alpha
    float u = 0.0f;
    float v = 0.0f;
};

enum class Primitive { TriangleList, TriangleStrip, TriangleFan, LineStrip };

// Blend: src x alpha + dst x (1 - alpha); Add: src x alpha + dst; AddOne:
// src + dst, the source's alpha left out.
enum class BlendMode { Blend, Add, AddOne };

using TextureId = uint32_t;  // 0: none

// The device that draws frames on the graphics card, beside the software
// path of the display. The hardware drawing path of the engine works through
// it; the null device below stands in wherever there is none. Result codes
// are those of the display layer (DisplayCodes). Main thread only, except
// ReleaseTexture.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    // Whether a device is there to be started.
    virtual bool Available() const = 0;
    // Starts drawing frames of width x height through the device: a display
    // result code, DisplayCodes::kNo3D when there is no device. Starting again
    // replaces the previous target.
    virtual uint32_t Start(int width, int height) = 0;
    // Stops the device and drops whatever it holds; nothing when not started.
    virtual void Stop() = 0;

    virtual RenderCaps Caps() const { return RenderCaps(); }
    virtual RenderIdentity Identity() const { return RenderIdentity(); }

    // The frame's target becomes current (a refusal: the frame cannot be drawn).
    virtual uint32_t BeginFrame() { return DisplayCodes::kNo3D; }
    // Ends the frame's drawing; the target keeps its pixels.
    virtual uint32_t EndFrame() { return 0; }
    virtual uint32_t Clear(uint32_t argb) { (void)argb; return DisplayCodes::kNo3D; }

    // A texture of width x height texels, cleared to 0.
    virtual uint32_t CreateTexture(int width, int height, unsigned format, TextureId& out) {
        (void)width, (void)height, (void)format;
        out = 0;
        return DisplayCodes::kNo3D;
    }
    // Replaces all texels: rows of the texture's width in its format (4 or 2
    // bytes each), `pitch` bytes apart.
    virtual uint32_t UploadTexture(TextureId texture, const void* texels, int pitch) {
        (void)texture, (void)texels, (void)pitch;
        return DisplayCodes::kNo3D;
    }
    // Copies the texels last uploaded into `texels` (same layout).
    virtual uint32_t ReadTexture(TextureId texture, void* texels, int pitch) const {
        (void)texture, (void)texels, (void)pitch;
        return DisplayCodes::kNo3D;
    }
    // May be called from any thread: the texture goes at the next frame or stop.
    virtual void ReleaseTexture(TextureId texture) { (void)texture; }

    // Drawing state, kept until changed.
    virtual uint32_t SetTexture(TextureId texture) { (void)texture; return 0; }
    virtual uint32_t SetBlend(BlendMode mode) { (void)mode; return 0; }
    virtual uint32_t SetLinearFilter(bool linear) { (void)linear; return 0; }
    // Draws with the current state; a line strip ignores the texture.
    virtual uint32_t Draw(Primitive primitive, const RenderVertex* vertices, int count) {
        (void)primitive, (void)vertices, (void)count;
        return DisplayCodes::kNo3D;
    }

    // Reads the target into `argb` (width x height words 0xFFRRGGBB, `pitch`
    // bytes apart); the part beyond the target is left alone.
    virtual uint32_t ReadPixels(uint32_t* argb, int width, int height, int pitch) {
        (void)argb, (void)width, (void)height, (void)pitch;
        return DisplayCodes::kNo3D;
    }

    // Whether the device can show its target in the window itself, as the
    // display shows a primary, so that a frame need not be read back.
    virtual bool CanPresent() const { return false; }
    // Shows the target's last frame in the window (after EndFrame).
    virtual uint32_t Present() { return DisplayCodes::kNo3D; }
};

// No device: it never starts, and the program draws in software.
class NullRenderDevice : public RenderDevice {
public:
    bool Available() const override { return false; }
    uint32_t Start(int width, int height) override;
    void Stop() override {}
};

}  // namespace platform
