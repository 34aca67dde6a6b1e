#pragma once
// Clips one triangle of a strip to a rectangle in floating point
// (Sutherland-Hodgman, one pass per side).
#include "engine/rasterizer/Rasterizer.h"

// The records that clipping creates for one triangle. A triangle clipped by
// the four sides has at most seven vertices and creates at most a handful of
// records; the pool lives with its caller (one per drawing call), so calls on
// different threads never share it.
struct ClipVertexPool {
    static constexpr int kCapacity = 64;
    StripVertex records[kCapacity];
    int index = 0;

    // The next free record, or null when the pool is spent.
    StripVertex* Next() { return index < kCapacity ? &records[index++] : nullptr; }
};

// Lists of vertex pointers hold at most this many entries and end with null.
constexpr int kClipListCapacity = 64;

// The point where the edge from `outside` to `inside` meets the line x = c
// (or y = c): x, y, u, v and the colour bytes interpolated (bytes truncated),
// the clipped coordinate set exactly to c. Null when the pool is spent.
StripVertex* IntersectVertical(const StripVertex& outside, const StripVertex& inside, float c, ClipVertexPool& pool);
StripVertex* IntersectHorizontal(const StripVertex& outside, const StripVertex& inside, float c,
                                 ClipVertexPool& pool);

// One pass each: ClipPolygonLeft keeps x >= edge, Right x <= edge, Top y >= edge,
// Bottom y <= edge (a vertex on the edge is inside). Return the count of out.
int ClipPolygonLeft(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool);
int ClipPolygonRight(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool);
int ClipPolygonTop(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool);
int ClipPolygonBottom(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool);

// Clips the null-ended list `in` (a triangle) to left <= x <= right and
// top <= y <= bottom. `out` (kClipListCapacity entries) receives the clipped
// polygon, null-ended; returns its vertex count, 0 when nothing is left
// (otherwise at least 3). Resets the pool first.
int ClipPolygonToRect(const StripVertex* const* in, const StripVertex** out, float left, float right, float top,
                      float bottom, ClipVertexPool& pool);
