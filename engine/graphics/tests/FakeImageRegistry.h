/*
 * Records which memory images register, unregister and have their textures dropped, and answers
 * the registry's queries from public fields that a test sets beforehand. Read-back either fails,
 * when readBackOk is cleared, or fills every pixel of the image with textureWord, so a test can
 * drive both paths. The display it returns is always null.
 */
#pragma once
#include <set>
#include <vector>

#include "engine/graphics/ImageRegistry.h"
#include "engine/graphics/MemoryImage.h"

// Stands in for the application: records the live images and answers with a
// chosen display format, 3D flag and texture read-back.
class FakeImageRegistry : public Brisk::ImageRegistry {
public:
    void RegisterImage(Brisk::MemoryImage* image) override { live.insert(image); }
    void UnregisterImage(Brisk::MemoryImage* image) override {
        live.erase(image);
        // Images stay in this list after leaving the live set, so a test can see repeats and their
        // order.
        unregistered.push_back(image);
    }
    void DropImageTexture(Brisk::MemoryImage* image) override { dropped.push_back(image); }
    bool Is3DAccelerated() const override { return is3D; }
    Brisk::PixelFormat GetDisplayFormat() const override { return format; }
    Brisk::DDInterface* GetDisplay() override { return nullptr; }
    bool ReadTextureBits(Brisk::MemoryImage* image, uint32_t* bits) override {
        if (!readBackOk) return false;
        for (int i = 0; i < image->mWidth * image->mHeight; ++i) bits[i] = textureWord;
        return true;
    }

    std::set<Brisk::MemoryImage*> live;
    std::vector<Brisk::MemoryImage*> unregistered;
    std::vector<Brisk::MemoryImage*> dropped;
    bool is3D = false;
    bool readBackOk = true;
    uint32_t textureWord = 0xFF123456;
    Brisk::PixelFormat format = Brisk::PixelFormat::X8R8G8B8();
};
