#pragma once
// Sweep of the vector run blends into 32-bit surfaces against the one-pixel
// formulas: for a colour, every source alpha and source channel, a run of 256
// pixels whose destination channel takes every value, so red meets every
// (source, alpha, destination) triple, green and blue other mixes. The test
// build sweeps a few colours, the release sweep (bench/sweep_blend) more.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/SimdLevel.h"
#include "engine/graphics/DDImageSurfaceOps.h"
#include "engine/graphics/SurfaceRuns888.h"

namespace surface_run_sweep {

using namespace Brisk;
using namespace Brisk::surface_ops;

inline Layout Layout888() {
    Layout L;
    for (int c = 0; c < 3; ++c) {
        L.ch[c].s = 16 - 8 * c;
        L.ch[c].w = 8;
        L.ch[c].m = uint64_t(0xFF) << L.ch[c].s;
        L.ownSat[c].resize(511);
        for (int i = 0; i < 511; ++i) L.ownSat[c][size_t(i)] = std::min(i, 255);
        L.ch[c].sat = L.ownSat[c].data();
    }
    L.rgb = 0xFFFFFF;
    L.bytes888 = true;
    return L;
}

inline std::string Describe(const char* what, const Color& c, uint32_t v, uint32_t d, uint32_t got, uint32_t want) {
    return std::string(what) + " colour " + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
           std::to_string(c.blue) + "," + std::to_string(c.alpha) + " source " + std::to_string(v) +
           " destination " + std::to_string(d) + " gives " + std::to_string(got) + ", expected " +
           std::to_string(want);
}

// For `colour`, each source alpha and source channel, a row of 256 pixels
// whose destination channel takes every value; red meets every triple,
// green and blue other mixes. Straight and mirrored, normal (with the run's
// first alpha opaque or not) and additive, as runs of 253 and 3 pixels (so
// that both end in a partial step), on each vector level the processor has.
inline std::string SweepRuns(const Color& colour) {
    const Layout L = Layout888();
    const RunColour rc = MakeRunColour(colour);
    std::vector<uint32_t> v(256), d(256), want(256), out(256);
    // The destination row is the same for every source.
    for (uint32_t dc = 0; dc < 256; ++dc) d[dc] = (dc * 7) << 24 | dc << 16 | dc << 8 | (255 - dc);
    for (int mode = 0; mode < 3; ++mode)
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t sc = 0; sc < 256; ++sc) {
                const bool mirrored = (sc & 1) != 0;
                const uint32_t a0 = mode == 0 ? 255 : a;
                for (uint32_t dc = 0; dc < 256; ++dc) v[dc] = a << 24 | sc << 16 | (255 - sc) << 8 | ((sc + dc) & 0xFF);
                for (uint32_t j = 0; j < 256; ++j) {
                    const uint32_t at = mirrored ? 255 - j : j;
                    want[at] = mode < 2 ? BlendRunPixel<uint32_t>(L, d[at], v[j], a0, rc)
                                        : AddRunPixel<uint32_t>(L, d[at], v[j], rc);
                }
                for (int level = 0; level <= int(DetectedSimdLevel()); ++level) {
                    ScopedSimdCap cap{SimdLevel(level)};
                    // memcpy: the sanitizers' memmove, which vector assignment uses, is slow.
                    std::memcpy(out.data(), d.data(), d.size() * sizeof(uint32_t));
                    for (int piece : {0, 253}) {
                        const int n = piece == 0 ? 253 : 3;
                        uint32_t* first = mirrored ? &out[size_t(255 - piece)] : &out[size_t(piece)];
                        if (mode < 2)
                            BlendRun888(first, v.data() + piece, n, mirrored, a0, rc);
                        else
                            AddRun888(first, v.data() + piece, n, mirrored, rc);
                    }
                    for (uint32_t at = 0; at < 256; ++at)
                        if (out[at] != want[at])
                            return Describe(mode < 2 ? "blend" : "add", colour, v[mirrored ? 255 - at : at], d[at],
                                            out[at], want[at]) +
                                   " level " + std::to_string(level);
                }
            }
    return {};
}

}  // namespace surface_run_sweep
