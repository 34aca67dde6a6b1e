#pragma once
// The triangle variants as templates over the destination format: the
// per-pixel operations, the fill functions and the table of one format. Each
// format's table is instantiated in a file of its own
// (TriangleVariants<format>.cpp), so that the four compile in parallel.
#include <array>
#include <cstddef>

#include "engine/rasterizer/PixelFormats.h"
#include "engine/rasterizer/PixelOps.h"
#include "engine/rasterizer/ScanConvert.h"
#include "engine/rasterizer/SpanBlend888.h"
#include "engine/rasterizer/TexelFetch.h"
#include "engine/rasterizer/TriangleVariants.h"

namespace raster {

// Interpolates u and v and hands the texel (or the bilinear sample) under
// them to the kind's pixel operation.
template <class F, class Kind, bool Bilinear>
struct TexturedOp : UvAttributes {
    using Pixel = typename F::Pixel;
    TexturedOp(const TextureDesc& t, const Kind& k) : tex(t), kind(k) {}
    TextureDesc tex;
    Kind kind;
    void operator()(Pixel* d, const uint32_t* q) const {
        const uint32_t t = Bilinear ? SampleBilinear(tex.texels, tex.width, tex.height, tex.size, q[0], q[1])
                                    : PointFetch(tex.texels, tex.width, tex.size, q[0], q[1]);
        kind(d, t);
    }
    // One span: four pixels at a time where a form for that exists (unless a
    // Scalar cap holds the kernels back).
    void Span(Pixel* px, Pixel* end, uint32_t* q, const uint32_t* dq) const {
        if constexpr (!Bilinear && IsBlendModulate888<Kind>::value) {
            if (Brisk::UseVectors()) {
                SpanBlendModulate888Sse2(px, end, q[0], q[1], dq[0], dq[1], tex, kind);
                return;
            }
        }
        for (; px < end; ++px) {
            (*this)(px, q);
            q[0] += dq[0];
            q[1] += dq[1];
        }
    }
};

// Key 13 into 0x888 with the wide spans (AVX2 or AVX-512): the walk only
// notes each span, and the spans are drawn together (Flush), at the latest
// when the triangle is done; no two spans of a triangle share a pixel. The
// steps and colour the spans share are made once, from the triangle's
// gradients.
template <class Kind>
struct WideSpanOp : UvAttributes {
    using Pixel = uint32_t;
    WideSpanOp(const TextureDesc& t, const Kind& k) : tex(t), kind(k) {}
    TextureDesc tex;
    Kind kind;
    mutable Span888Steps steps;
    static constexpr int kPending = 32;
    static constexpr bool kDrawsLater = true;
    mutable PendingSpan888 pending[kPending];
    mutable int pendingCount = 0;
    void Gradients(const uint32_t* dq) const { steps.Make(dq[0], dq[1], kind.c); }
    void Span(Pixel* px, Pixel* end, const uint32_t* q, const uint32_t*) const {
        pending[pendingCount++] = PendingSpan888{px, int32_t(end - px), q[0], q[1]};
        if (pendingCount == kPending) Flush();
    }
    void Flush() const {
        if (pendingCount > 0) SpansBlendModulate888Wide(pending, pendingCount, steps, tex);
        pendingCount = 0;
    }
};

// Interpolates a, r, g, b.
template <class F>
struct GouraudOp {
    using Pixel = typename F::Pixel;
    static constexpr int kAttributes = 4;
    static void Load(const FixedVertex& v, int32_t* q) {
        q[0] = v.a;
        q[1] = v.r;
        q[2] = v.g;
        q[3] = v.b;
    }
    GouraudKind<F> kind;
    void operator()(Pixel* d, const uint32_t* q) const { kind(d, q[0], q[1], q[2], q[3]); }
};

template <class Op>
void Run(const FixedVertex* v, void* pixels, int pitch, const PixelBounds& bounds, const Op& op) {
    using Pixel = typename Op::Pixel;
    ScanTriangle(v[0], v[1], v[2], static_cast<Pixel*>(pixels), ptrdiff_t(pitch / int(sizeof(Pixel))), bounds, op);
}

template <class F, class Kind, bool Bilinear = false>
void RunTextured(const FixedVertex* v, void* pixels, int pitch, const TextureDesc* tex, const PixelBounds& bounds,
                 Kind kind) {
    if constexpr (!Bilinear && IsBlendModulate888<Kind>::value) {
        if (Avx2SpanApplies(*tex)) {
            const WideSpanOp<Kind> op(*tex, kind);
            Run(v, pixels, pitch, bounds, op);
            op.Flush();
            return;
        }
    }
    Run(v, pixels, pitch, bounds, TexturedOp<F, Kind, Bilinear>(*tex, kind));
}

template <class F>
void FillGouraud(const FixedVertex* v, void* pixels, int pitch, const TextureDesc*, const ModulateColor*,
                 const PixelBounds& bounds) {
    Run(v, pixels, pitch, bounds, GouraudOp<F>{});
}

// The vertex colours multiplied by the drawing colour, on copies, once per
// triangle; then as the gouraud kind.
template <class F>
void FillGouraudModulate(const FixedVertex* v, void* pixels, int pitch, const TextureDesc*, const ModulateColor* c,
                         const PixelBounds& bounds) {
    FixedVertex m[3] = {v[0], v[1], v[2]};
    for (FixedVertex& x : m) {
        x.a = int32_t((uint32_t(x.a) * uint32_t(c->alpha)) >> 8);
        x.r = int32_t((uint32_t(x.r) * uint32_t(c->red)) >> 8);
        x.g = int32_t((uint32_t(x.g) * uint32_t(c->green)) >> 8);
        x.b = int32_t((uint32_t(x.b) * uint32_t(c->blue)) >> 8);
    }
    Run(m, pixels, pitch, bounds, GouraudOp<F>{});
}

template <class F>
void FillCopy(const FixedVertex* v, void* pixels, int pitch, const TextureDesc* tex, const ModulateColor*,
              const PixelBounds& bounds) {
    RunTextured<F>(v, pixels, pitch, tex, bounds, CopyKind<F>{});
}

// The factor depends only on the colour, so the opaque and the blending
// forms are separate loops.
template <class F>
void FillModulate(const FixedVertex* v, void* pixels, int pitch, const TextureDesc* tex, const ModulateColor* c,
                  const PixelBounds& bounds) {
    const uint32_t f = (uint32_t(c->alpha) * 255) >> 8;
    if (f >= kOpaqueFactor)
        RunTextured<F>(v, pixels, pitch, tex, bounds, ModulateOpaqueKind<F>{*c});
    else
        RunTextured<F>(v, pixels, pitch, tex, bounds, ModulateBlendKind<F>{*c, f});
}

template <class F>
void FillBlend(const FixedVertex* v, void* pixels, int pitch, const TextureDesc* tex, const ModulateColor*,
               const PixelBounds& bounds) {
    RunTextured<F>(v, pixels, pitch, tex, bounds, BlendKind<F>{});
}

template <class F>
void FillBlendModulate(const FixedVertex* v, void* pixels, int pitch, const TextureDesc* tex, const ModulateColor* c,
                       const PixelBounds& bounds) {
    if (c->red == c->green && c->green == c->blue)
        RunTextured<F>(v, pixels, pitch, tex, bounds, BlendModulateKind<F, true>{*c});
    else
        RunTextured<F>(v, pixels, pitch, tex, bounds, BlendModulateKind<F>{*c});
}

template <class F>
void FillSmoothBlend(const FixedVertex* v, void* pixels, int pitch, const TextureDesc* tex, const ModulateColor*,
                     const PixelBounds& bounds) {
    RunTextured<F, SmoothBlendKind<F>, true>(v, pixels, pitch, tex, bounds, SmoothBlendKind<F>{});
}

template <class F>
void FillSmoothBlendModulate(const FixedVertex* v, void* pixels, int pitch, const TextureDesc* tex,
                             const ModulateColor* c, const PixelBounds& bounds) {
    RunTextured<F, SmoothBlendModulateKind<F>, true>(v, pixels, pitch, tex, bounds, SmoothBlendModulateKind<F>{*c});
}

template <class F, class CopyFormat = F>
constexpr std::array<FillTriangleFn, 32> VariantTable() {
    std::array<FillTriangleFn, 32> t{};
    for (auto& fn : t) fn = &FillTriangleEmpty;
    for (int smooth : {0, 16}) {
        for (int blend : {0, 4}) {
            t[smooth + blend + 2] = &FillGouraud<F>;
            t[smooth + blend + 3] = &FillGouraudModulate<F>;
        }
    }
    t[8] = &FillCopy<CopyFormat>;
    t[9] = &FillModulate<F>;
    t[12] = &FillBlend<F>;
    t[13] = &FillBlendModulate<F>;
    t[28] = &FillSmoothBlend<F>;
    t[29] = &FillSmoothBlendModulate<F>;
    return t;
}

using VariantTableOf = std::array<FillTriangleFn, 32>;

// The tables, one per format code (0x888, 0x8888, 0x565, 0x555).
extern const VariantTableOf kTable888;
extern const VariantTableOf kTable8888;
extern const VariantTableOf kTable565;
extern const VariantTableOf kTable555;

}  // namespace raster
