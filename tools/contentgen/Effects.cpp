#include "tools/contentgen/Effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tools/contentgen/Painter.h"

namespace contentgen {

namespace {

// One pass of a blur along a line of `n` values `stride` apart.
void BlurLine(float* data, int n, int stride, const std::vector<float>& kernel, std::vector<float>& scratch) {
    const int radius = int(kernel.size() / 2);
    scratch.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
            const int j = std::clamp(i + k, 0, n - 1);
            sum += data[size_t(j) * stride] * kernel[size_t(k + radius)];
        }
        scratch[size_t(i)] = sum;
    }
    for (int i = 0; i < n; ++i) data[size_t(i) * stride] = scratch[size_t(i)];
}

// A box average of `radius` along a line, edges repeated: O(1) per value.
void BoxLine(float* data, int n, int stride, int radius, std::vector<float>& scratch) {
    scratch.resize(size_t(n));
    const float scale = 1.0f / float(2 * radius + 1);
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) sum += data[size_t(std::clamp(k, 0, n - 1)) * stride];
    for (int i = 0; i < n; ++i) {
        scratch[size_t(i)] = float(sum) * scale;
        sum += data[size_t(std::min(i + radius + 1, n - 1)) * stride];
        sum -= data[size_t(std::max(i - radius, 0)) * stride];
    }
    for (int i = 0; i < n; ++i) data[size_t(i) * stride] = scratch[size_t(i)];
}

// Squared distance transform of one line (Felzenszwalb and Huttenlocher):
// d[q] = min over p of (q - p)^2 + f[p]. The lower envelope of the parabolas
// rooted at each p is built in v (roots) and z (where each takes over).
void DistanceLine(const std::vector<float>& f, std::vector<float>& d, std::vector<int>& v, std::vector<float>& z) {
    const int n = int(f.size());
    const float inf = std::numeric_limits<float>::infinity();
    d.resize(size_t(n));
    v.assign(size_t(n), 0);
    z.assign(size_t(n) + 1, 0);
    int k = 0;
    z[0] = -inf;
    z[1] = inf;
    auto meet = [&f](int q, int p) {
        return ((f[size_t(q)] + float(q) * q) - (f[size_t(p)] + float(p) * p)) / float(2 * q - 2 * p);
    };
    for (int q = 1; q < n; ++q) {
        float s = meet(q, v[size_t(k)]);
        while (s <= z[size_t(k)]) {
            --k;
            s = meet(q, v[size_t(k)]);
        }
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < float(q)) ++k;
        const int p = v[size_t(k)];
        d[size_t(q)] = float(q - p) * float(q - p) + f[size_t(p)];
    }
}

// Runs `f` on the part of `mask` within `margin` pixels of what it covers
// and returns the result at full size (0 elsewhere): effects on a small
// shape in a large picture cost only the shape's surroundings.
template <typename F>
Mask Local(const Mask& mask, int margin, F f) {
    Mask out(mask.Width(), mask.Height());
    const Region r = mask.Bounds(margin);
    if (!r.Empty()) out.Paste(f(mask.Crop(r)), r.x, r.y);
    return out;
}

// Paints `f` of that part of `mask` in `color`, in place.
template <typename F>
void PaintLocal(Canvas& canvas, const Mask& mask, int margin, const Color& color, BlendMode mode, F f) {
    const Region r = mask.Bounds(margin);
    if (!r.Empty()) FillAt(canvas, r.x, r.y, f(mask.Crop(r)), Solid(color), mode);
}

int Reach(float sigma) { return int(std::ceil(sigma * 3)) + 1; }

// Distances on a finer grid (`scale` cells per pixel side), the outline
// rebuilt from the anti-aliased coverage so that they follow the true
// outline instead of the pixel steps. For every cell on the chosen side
// (covered cells with `inside`, else uncovered ones), the distance in pixels
// to the outline; 0 for cells on the other side. With `inside` the picture's
// border counts as outside.
struct FineGrid {
    int scale = 1;
    int width = 0;  // cells, a one-cell frame included
    std::vector<float> distance;
    float At(int cx, int cy) const { return distance[size_t(cy + 1) * width + cx + 1]; }
};

FineGrid FineDistances(const Mask& mask, bool inside) {
    FineGrid g;
    // Four cells per pixel side for small shapes, two for large ones (whose
    // outlines are gentler), which keeps the cost bounded.
    g.scale = size_t(mask.Width()) * mask.Height() <= 40000 ? 4 : 2;
    const int s = g.scale;
    const int w = mask.Width() * s + 2;
    const int h = mask.Height() * s + 2;
    g.width = w;
    // Larger than any squared distance in the grid, small enough that sums
    // with it stay exact in a float.
    const float inf = float(w + h) * float(w + h);
    std::vector<float>& grid = g.distance;
    grid.assign(size_t(w) * h, inside ? 0.0f : inf);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const bool covered = mask.Sample((float(x - 1) + 0.5f) / s, (float(y - 1) + 0.5f) / s) >= 0.5f;
            grid[size_t(y) * w + x] = covered == inside ? inf : 0.0f;
        }
    std::vector<float> f, d, z;
    std::vector<int> v;
    for (int x = 0; x < w; ++x) {
        f.resize(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) f[size_t(y)] = grid[size_t(y) * w + x];
        DistanceLine(f, d, v, z);
        for (int y = 0; y < h; ++y) grid[size_t(y) * w + x] = d[size_t(y)];
    }
    for (int y = 0; y < h; ++y) {
        f.assign(grid.begin() + long(y) * w, grid.begin() + long(y + 1) * w);
        DistanceLine(f, d, v, z);
        // A cell's distance runs to the nearest cell of the other side; the
        // outline lies half a cell nearer.
        for (int x = 0; x < w; ++x) grid[size_t(y) * w + x] = std::max(0.0f, std::sqrt(d[size_t(x)]) - 0.5f) / s;
    }
    return g;
}

// For each pixel, the mean of `f` over its cells' distances.
template <typename F>
Mask PerPixel(const Mask& mask, const FineGrid& g, F f) {
    Mask out(mask.Width(), mask.Height());
    const int s = g.scale;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            float sum = 0;
            for (int j = 0; j < s; ++j)
                for (int i = 0; i < s; ++i) sum += f(g.At(x * s + i, y * s + j));
            out.At(x, y) = sum / float(s * s);
        }
    return out;
}

Mask DilateWhole(const Mask& mask, float radius) {
    const FineGrid g = FineDistances(mask, false);
    return PerPixel(mask, g, [radius](float d) { return d <= radius ? 1.0f : 0.0f; });
}

}  // namespace

Mask Blur(const Mask& mask, float sigma) {
    Mask out = mask;
    if (sigma <= 0.0f || mask.Width() == 0 || mask.Height() == 0) return out;
    const int w = mask.Width();
    const int h = mask.Height();
    float* data = out.Values().data();
    std::vector<float> scratch;
    if (sigma < 4.0f) {
        const int radius = int(std::ceil(sigma * 3));
        std::vector<float> kernel(size_t(2 * radius + 1));
        float total = 0;
        for (int k = -radius; k <= radius; ++k) total += kernel[size_t(k + radius)] = std::exp(-0.5f * k * k / (sigma * sigma));
        for (float& k : kernel) k /= total;
        for (int y = 0; y < h; ++y) BlurLine(data + size_t(y) * w, w, 1, kernel, scratch);
        for (int x = 0; x < w; ++x) BlurLine(data + x, h, w, kernel, scratch);
        return out;
    }
    // Three box passes approach a Gaussian; each box's variance is a third.
    const int radius = std::max(1, int(std::lround((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) / 2.0f)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) BoxLine(data + size_t(y) * w, w, 1, radius, scratch);
        for (int x = 0; x < w; ++x) BoxLine(data + x, h, w, radius, scratch);
    }
    return out;
}

Mask Dilate(const Mask& mask, float radius) {
    return Local(mask, int(std::ceil(radius)) + 2, [radius](const Mask& part) { return DilateWhole(part, radius); });
}

Mask Erode(const Mask& mask, float radius) {
    const FineGrid g = FineDistances(mask, true);
    return PerPixel(mask, g, [radius](float d) { return d > radius ? 1.0f : 0.0f; });
}

Mask DistanceInside(const Mask& mask) {
    return PerPixel(mask, FineDistances(mask, true), [](float d) { return d; });
}

namespace {

// The bevel's lighting of a shape that lies well inside its mask.
Lighting BevelWhole(const Mask& shape, float size, float depth, BevelProfile profile) {
    const int w = shape.Width();
    const int h = shape.Height();
    Mask height(w, h);
    if (profile == BevelProfile::Pillow) {
        height = Blur(shape, size * 0.5f);
        for (float& v : height.Values()) v *= size;
    } else {
        const Mask distance = DistanceInside(shape);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float t = std::clamp(distance.At(x, y) / size, 0.0f, 1.0f);
                const float rise = profile == BevelProfile::Chisel ? t : std::sqrt(1.0f - (1 - t) * (1 - t));
                height.At(x, y) = rise * size;
            }
        height = Blur(height, 0.6f);
    }
    // Light from the top left, somewhat above the picture.
    const float lx = -0.55f, ly = -0.60f, lz = 0.58f;
    Lighting out{Mask(w, h), Mask(w, h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float cover = shape.At(x, y);
            if (cover <= 0.0f) continue;
            const float gx = (height.Get(std::min(x + 1, w - 1), y) - height.Get(std::max(x - 1, 0), y)) * 0.5f * depth;
            const float gy = (height.Get(x, std::min(y + 1, h - 1)) - height.Get(x, std::max(y - 1, 0))) * 0.5f * depth;
            const float len = std::sqrt(gx * gx + gy * gy + 1.0f);
            const float shade = (-gx * lx - gy * ly + lz) / len - lz;
            const float amount = std::clamp(std::fabs(shade) * 2.2f, 0.0f, 1.0f) * cover;
            (shade > 0 ? out.light : out.shade).At(x, y) = amount;
        }
    return out;
}

int BevelMargin(float size) { return int(std::ceil(size)) + 3; }

}  // namespace

Lighting Bevel(const Mask& shape, float size, float depth, BevelProfile profile) {
    Lighting result{Mask(shape.Width(), shape.Height()), Mask(shape.Width(), shape.Height())};
    const Region r = shape.Bounds(BevelMargin(size));
    if (r.Empty()) return result;
    const Lighting part = BevelWhole(shape.Crop(r), size, depth, profile);
    result.light.Paste(part.light, r.x, r.y);
    result.shade.Paste(part.shade, r.x, r.y);
    return result;
}

void ApplyBevel(Canvas& canvas, const Mask& shape, float size, float depth, BevelProfile profile,
                const Color& highlight, const Color& shadow) {
    const Region r = shape.Bounds(BevelMargin(size));
    if (r.Empty()) return;
    const Lighting part = BevelWhole(shape.Crop(r), size, depth, profile);
    FillAt(canvas, r.x, r.y, part.light, Solid(highlight));
    FillAt(canvas, r.x, r.y, part.shade, Solid(shadow));
}

void DropShadow(Canvas& canvas, const Mask& shape, int dx, int dy, float sigma, const Color& color) {
    PaintLocal(canvas, shape, Reach(sigma) + std::abs(dx) + std::abs(dy), color, BlendMode::Over,
               [&](const Mask& part) { return Blur(part.Shifted(dx, dy), sigma); });
}

void OuterGlow(Canvas& canvas, const Mask& shape, float spread, float sigma, const Color& color, BlendMode mode) {
    PaintLocal(canvas, shape, Reach(sigma) + int(std::ceil(spread)) + 1, color, mode, [&](const Mask& part) {
        Mask glow = Blur(spread > 0 ? DilateWhole(part, spread) : part, sigma);
        return glow.Subtract(part);
    });
}

void InnerShadow(Canvas& canvas, const Mask& shape, int dx, int dy, float sigma, const Color& color) {
    PaintLocal(canvas, shape, Reach(sigma) + std::abs(dx) + std::abs(dy), color, BlendMode::Over,
               [&](const Mask& part) {
                   Mask shadow = Blur(part.Shifted(dx, dy).Inverted(), sigma);
                   return shadow.Intersect(part);
               });
}

void Engrave(Canvas& canvas, const Mask& mark, const Color& lip, const Color& cut) {
    Fill(canvas, mark.Shifted(1, 1), lip);
    Fill(canvas, mark, cut);
}

}  // namespace contentgen
