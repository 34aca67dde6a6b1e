#pragma once
// The display's 3D drawing path: it draws the screen image through the render
// device while the display runs in 3D mode. Every image drawn here keeps its
// picture as a set of textures (ImageTextureSet) cut into pieces the device
// accepts; the drawing operations are the plain, transformed and triangle
// copies, lines, rectangle fills and polygon fills, each normal or additive
// and tinted by a colour. A frame's scene is opened by its first drawing call
// and ended by the display before it presents. A failed device call leaves an
// error text that makes the display fall back to software at the next present.
//
// Main thread only, except ForgetImageTexture (any thread, under the display
// lock: the device releases textures later, on the main thread).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "engine/graphics/DisplayHost.h"
#include "engine/graphics/ImageTextureSet.h"
#include "engine/graphics/Image.h"
#include "platform/Lock.h"
#include "platform/RenderDevice.h"

// The transform of a matrix copy (engine/graphics/Matrix3x3.h).
struct Matrix3x3;

namespace Brisk {

class MemoryImage;

class D3DInterface {
public:
    // `device` and `host` are not owned; a null host gives the defaults.
    D3DInterface(platform::RenderDevice* device, DisplayHost* host);
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Clears the error text and starts the device on a width x height target.
    bool Init(int width, int height);
    bool StartDevice();
    // Ends an open scene, clears the error text and drops every image's textures.
    void Cleanup();
    // Opens the frame's scene; false (nothing is drawn) while minimized or
    // when the device refuses its target.
    bool OpenScene();
    // Ends an open scene; the display calls it before presenting.
    void EndScene();
    void ApplyBlendMode(int drawMode);
    void SetLinearFilter(bool linear);

    // Makes or refreshes the image's textures; true when usable ones exist.
    // The interface remembers every image with textures until it forgets it;
    // a deleted image makes it forget, so images and the interface may go in
    // any order.
    bool PrepareImageTexture(MemoryImage* image);
    void DrawTexturedAt(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                        bool linear);
    // `clip` may be null (no clipping).
    void DrawTexturedMatrix(MemoryImage* image, const Rect& srcRect, const Color& color, int drawMode,
                            const Rect* clip, const Matrix3x3& matrix, bool linear, float x, float y, bool centred);
    // Records at (x, y) plus their own position, texture coordinates 0..1 of
    // the whole image; a record colour of 0 takes `color`. `clip` may be null.
    void DrawTexturedTriangles(const TriVertex* vertices, int numTriangles, const Color& color, int drawMode,
                               MemoryImage* image, float x, float y, bool linear, const Rect* clip);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    void FillRect(const Rect& rect, const Color& color, int drawMode);
    // Points are x, y pairs; `clip` may be null.
    void FillPoly(const int* points, int numPoints, const Rect* clip, const Color& color, int drawMode, int tx,
                  int ty);

    // False when `result` succeeded; else the error text becomes
    // "<step>: <name>", the first such error after a start goes to the host's
    // settings, and the answer is true.
    bool CheckDXError(uint32_t result, const char* step);

    // The display's lock, which ForgetImageTexture takes itself (an image
    // deleted on another thread tells this interface straight).
    void SetDisplayLock(platform::RecursiveLock* lock) { mDisplayLock = lock; }
    // Drops the image's textures (any thread: under the display lock, when one is set).
    void ForgetImageTexture(MemoryImage* image);
    // Reads the image's textures back into `bits` (width x height words).
    bool ReadTextureBits(MemoryImage* image, uint32_t* bits);

    const std::string& ErrorText() const { return mErrorText; }
    bool SceneOpen() const { return mSceneOpen; }
    bool RenderTargetLost() const { return mRenderTargetLost; }
    const TextureLimits& Limits() const { return mLimits; }
    unsigned Formats() const { return mFormats; }
    // For the video statistics: images with textures and their bytes.
    size_t TexturedImageCount() const { return mTextured.size(); }
    int64_t TextureMemory() const;
    platform::RenderDevice* Device() { return mDevice; }

    // The 0xAARRGGBB value of a colour, each channel limited to 0..255.
    static uint32_t DeviceColor(const Color& color);

private:
    using Vertices = std::vector<platform::RenderVertex>;
    // Scene, texture, blend mode and filter for a textured call; null when
    // nothing can be drawn.
    ImageTextureSet* BeginTextured(MemoryImage* image, int drawMode, bool linear);
    bool BeginUntextured(int drawMode);
    bool BuildTextures(MemoryImage* image, ImageTextureSet& set);
    bool UploadPiece(MemoryImage* image, const ImageTextureSet& set, int i, int j);
    void DrawPieces(ImageTextureSet& set, const Rect& srcRect, const Color& color, const Matrix3x3* matrix,
                    float originX, float originY, float x, float y, const Rect* clip);
    void DrawTrianglePieces(ImageTextureSet& set, Vertices& triangle);
    void Draw(platform::Primitive primitive, const Vertices& vertices, const char* step);

    platform::RenderDevice* mDevice;
    DisplayHost mDefaultHost;
    DisplayHost* mHost;
    int mWidth = 640;
    int mHeight = 480;
    bool mStarted = false;
    bool mSceneOpen = false;
    bool mLinear = false;
    bool mRenderTargetLost = false;
    bool mErrorStored = false;
    TextureLimits mLimits;
    unsigned mFormats = 0;
    std::string mErrorText;
    std::set<MemoryImage*> mTextured;
    platform::RecursiveLock* mDisplayLock = nullptr;
};

}  // namespace Brisk
