/*
 * Most calls are recorded through Named, which builds a Call holding the name, and Push, which
 * appends it to calls and returns kGeneric when the name is in failing, else kOk. SetTexture,
 * SetBlend and SetLinearFilter update mTexture, mBlend and mLinear only on success. Draw copies
 * that state into its Call, so Draws shows which texture, blend and filter each draw used. Start,
 * Stop, ReadTexture and ReleaseTexture are never put in calls; they work through counters, the
 * texture map or the released list instead.
 */
#pragma once
// A render device for tests. Absent by default, like the null device; with
// `available` set it starts and records every call, keeps each texture's
// texels (so read-back works), and fails any call whose name is in `failing`.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"
#include "platform/Surface.h"

namespace platform {

class FakeRenderDevice : public RenderDevice {
public:
    // texels is packed row after row, each width × Bytes(format) bytes with no padding, whatever
    // pitch the caller uses.
    struct Texture {
        int width = 0;
        int height = 0;
        unsigned format = 0;
        std::vector<uint8_t> texels;
    };
    // One call, as made.
    struct Call {
        std::string name;  // "Draw", "SetTexture", "CreateTexture", ...
        Primitive primitive = Primitive::TriangleList;
        std::vector<RenderVertex> vertices;
        TextureId texture = 0;  // the texture current at a draw, or the argument
        BlendMode blend = BlendMode::Blend;
        bool linear = false;
        uint32_t value = 0;  // clear colour
    };

    bool available = false;
    bool canPresent = false;  // shows its target itself
    RenderCaps caps{1, 1, 1024, 1024, 0, TextureFormats::kA8R8G8B8 | TextureFormats::kR5G6B5};
    RenderIdentity identity;
    std::set<std::string> failing;  // call names that fail with kGeneric
    int starts = 0;
    int stops = 0;
    int width = 0;
    int height = 0;
    std::vector<Call> calls;
    // Stop empties this map but leaves mNextId as it is, so ids are not reused after a restart.
    std::map<TextureId, Texture> textures;
    std::vector<TextureId> released;

    bool Available() const override { return available; }
    // starts counts every attempt, including those refused because the device is absent or Start
    // is failing. width and height change only on success.
    uint32_t Start(int w, int h) override {
        ++starts;
        if (!available) return DisplayCodes::kNo3D;
        if (Fails("Start")) return DisplayCodes::kGeneric;
        width = w;
        height = h;
        return DisplayCodes::kOk;
    }
    void Stop() override {
        ++stops;
        textures.clear();
    }
    RenderCaps Caps() const override { return caps; }
    RenderIdentity Identity() const override { return identity; }

    uint32_t BeginFrame() override { return Record("BeginFrame"); }
    uint32_t EndFrame() override { return Record("EndFrame"); }
    uint32_t Clear(uint32_t argb) override {
        Call call = Named("Clear");
        call.value = argb;
        return Push(call);
    }
    // out stays 0 unless the call succeeds. mNextId is pre-incremented, so the first id is 1. A
    // 64×32 kR5G6B5 texture gets 64 × 32 × 2 = 4096 zeroed bytes.
    uint32_t CreateTexture(int w, int h, unsigned format, TextureId& out) override {
        out = 0;
        Call call = Named("CreateTexture");
        const uint32_t result = Push(call);
        if (result != DisplayCodes::kOk) return result;
        Texture t{w, h, format, std::vector<uint8_t>(size_t(w) * size_t(h) * Bytes(format), 0)};
        out = ++mNextId;
        textures[out] = std::move(t);
        return result;
    }
    // The call is recorded even for an unknown id. A failing call returns kGeneric; an unknown id
    // returns kInvalidParams. Each of the height rows is read from the caller's buffer at y ×
    // pitch, so any padding beyond the row is skipped.
    uint32_t UploadTexture(TextureId id, const void* texels, int pitch) override {
        Call call = Named("UploadTexture");
        call.texture = id;
        const uint32_t result = Push(call);
        auto it = textures.find(id);
        if (result != DisplayCodes::kOk || it == textures.end()) return result ? result : DisplayCodes::kInvalidParams;
        Texture& t = it->second;
        const size_t row = size_t(t.width) * Bytes(t.format);
        for (int y = 0; y < t.height; ++y)
            std::memcpy(&t.texels[size_t(y) * row], static_cast<const uint8_t*>(texels) + size_t(y) * size_t(pitch), row);
        return result;
    }
    // Nothing is recorded here, and failing is checked directly. Both a failing call and an
    // unknown id give kGeneric. Rows are written at the caller's pitch.
    uint32_t ReadTexture(TextureId id, void* texels, int pitch) const override {
        auto it = textures.find(id);
        if (failing.count("ReadTexture") || it == textures.end()) return DisplayCodes::kGeneric;
        const Texture& t = it->second;
        const size_t row = size_t(t.width) * Bytes(t.format);
        for (int y = 0; y < t.height; ++y)
            std::memcpy(static_cast<uint8_t*>(texels) + size_t(y) * size_t(pitch), &t.texels[size_t(y) * row], row);
        return DisplayCodes::kOk;
    }
    // Every id is appended to released, even one that was never created or has already been
    // removed.
    void ReleaseTexture(TextureId id) override {
        released.push_back(id);
        textures.erase(id);
    }
    // On failure the current texture stays as it was, so a later Draw records the previous one.
    uint32_t SetTexture(TextureId id) override {
        Call call = Named("SetTexture");
        call.texture = id;
        const uint32_t result = Push(call);
        if (result == DisplayCodes::kOk) mTexture = id;
        return result;
    }
    uint32_t SetBlend(BlendMode mode) override {
        Call call = Named("SetBlend");
        call.blend = mode;
        const uint32_t result = Push(call);
        if (result == DisplayCodes::kOk) mBlend = mode;
        return result;
    }
    uint32_t SetLinearFilter(bool linear) override {
        Call call = Named("SetLinearFilter");
        call.linear = linear;
        const uint32_t result = Push(call);
        if (result == DisplayCodes::kOk) mLinear = linear;
        return result;
    }
    // count vertices are copied, so the record outlives the caller's buffer.
    uint32_t Draw(Primitive primitive, const RenderVertex* vertices, int count) override {
        Call call = Named("Draw");
        call.primitive = primitive;
        call.vertices.assign(vertices, vertices + count);
        call.texture = mTexture;
        call.blend = mBlend;
        call.linear = mLinear;
        return Push(call);
    }
    // Only records the call; the destination buffer is not written.
    uint32_t ReadPixels(uint32_t*, int, int, int) override { return Record("ReadPixels"); }
    bool CanPresent() const override { return canPresent; }
    uint32_t Present() override { return Record("Present"); }

    // The draw calls only.
    std::vector<Call> Draws() const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.name == "Draw") out.push_back(c);
        return out;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const Call& c : calls) n += c.name == name;
        return n;
    }
    // 4 bytes per texel for kA8R8G8B8, 1 for kPalette, and 2 for every other format, kR5G6B5
    // included.
    static size_t Bytes(unsigned format) {
        return format == TextureFormats::kA8R8G8B8 ? 4 : format == TextureFormats::kPalette ? 1 : 2;
    }

private:
    bool Fails(const std::string& name) const { return failing.count(name) != 0; }
    Call Named(const char* name) const {
        Call call;
        call.name = name;
        return call;
    }
    // The call is appended before failing is consulted, so failed calls also show in calls, Draws
    // and Count.
    uint32_t Push(const Call& call) {
        calls.push_back(call);
        return Fails(call.name) ? DisplayCodes::kGeneric : DisplayCodes::kOk;
    }
    uint32_t Record(const char* name) { return Push(Named(name)); }

    TextureId mNextId = 0;
    TextureId mTexture = 0;
    BlendMode mBlend = BlendMode::Blend;
    bool mLinear = false;
};

}  // namespace platform
