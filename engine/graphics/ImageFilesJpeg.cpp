// JPEG reading and writing through libjpeg.
//
// libjpeg's fatal errors print the library's message to standard error and
// then longjmp back to the setjmp in the functions below. A longjmp must never
// pass over a C++ object with a destructor, so those functions are plain
// C-style code: only plain locals, buffers from libjpeg's own pools (freed
// with the codec) and volatile pointers freed on both paths.
#include <csetjmp>
#include <cstdio>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "engine/graphics/ImageFiles.h"
#include "platform/DataPath.h"

namespace ImageLib {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;  // first, so the codec's err pointer is ours too
    jmp_buf jump;
};

void OnFatalError(j_common_ptr codec) {
    ErrorManager* err = reinterpret_cast<ErrorManager*>(codec->err);
    codec->err->output_message(codec);
    longjmp(err->jump, 1);
}

// A progressive file may hold any number of scans; past this many the file
// is taken as hostile rather than decoded for minutes.
constexpr int kMaxScans = 500;

void OnProgress(j_common_ptr codec) {
    if (!codec->is_decompressor) return;
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(codec);
    if (d->input_scan_number > kMaxScans) {
        std::fprintf(stderr, "JPEG file has more than %d scans\n", kMaxScans);
        longjmp(reinterpret_cast<ErrorManager*>(codec->err)->jump, 1);
    }
}

// Decodes into a new[] array of width x height pixels; null on any failure.
uint32_t* DecodeJpegPixels(const uint8_t* data, size_t size, int* outWidth, int* outHeight) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
    jpeg_decompress_struct codec;
    ErrorManager err;
    jpeg_progress_mgr progress;
    uint32_t* volatile bits = nullptr;

    codec.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnFatalError;
    if (setjmp(err.jump)) {
        delete[] bits;
        jpeg_destroy_decompress(&codec);
        return nullptr;
    }
    jpeg_create_decompress(&codec);
    progress.progress_monitor = OnProgress;
    codec.progress = &progress;
    jpeg_mem_src(&codec, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&codec, TRUE);

    // Colour and greyscale pictures come out as RGB; CMYK cannot be shown.
    // Every 8 x 8 block of a picture costs at least one bit of its coded
    // data, so a picture of more than 512 pixels per byte of the file cannot
    // be in it (libjpeg would fill what is missing): it is refused before its
    // pixels and libjpeg's buffers are allocated. Twice that is allowed.
    if (codec.jpeg_color_space == JCS_CMYK || codec.jpeg_color_space == JCS_YCCK ||
        !SizeAllowed(codec.image_width, codec.image_height) ||
        uint64_t(codec.image_width) * codec.image_height > uint64_t(size) * 1024) {
        jpeg_destroy_decompress(&codec);
        return nullptr;
    }
    codec.out_color_space = JCS_RGB;
    jpeg_start_decompress(&codec);
    if (codec.output_components != 3 || !SizeAllowed(codec.output_width, codec.output_height)) {
        jpeg_destroy_decompress(&codec);
        return nullptr;
    }
    const JDIMENSION width = codec.output_width;
    const JDIMENSION height = codec.output_height;
    JSAMPARRAY row = (*codec.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE,
                                                width * 3, 1);
    bits = new (std::nothrow) uint32_t[size_t(width) * height]();
    if (!bits) {
        jpeg_destroy_decompress(&codec);
        return nullptr;
    }
    while (codec.output_scanline < height) {
        const JDIMENSION y = codec.output_scanline;
        if (jpeg_read_scanlines(&codec, row, 1) != 1) break;
        uint32_t* out = bits + size_t(y) * width;
        const JSAMPLE* in = row[0];
        for (JDIMENSION x = 0; x < width; ++x, in += 3)
            out[x] = 0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    *outWidth = int(width);
    *outHeight = int(height);
    return bits;
}

// Writes the image to an open file as RGB at quality 80; false on any error.
bool EncodeJpeg(FILE* file, const uint32_t* bits, int width, int height) {
    jpeg_compress_struct codec;
    ErrorManager err;

    codec.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnFatalError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, file);
    codec.image_width = JDIMENSION(width);
    codec.image_height = JDIMENSION(height);
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 80, TRUE);
    jpeg_start_compress(&codec, TRUE);
    JSAMPARRAY row = (*codec.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE,
                                                JDIMENSION(width) * 3, 1);
    while (codec.next_scanline < codec.image_height) {
        const uint32_t* in = bits + size_t(codec.next_scanline) * width;
        JSAMPLE* out = row[0];
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = JSAMPLE((in[x] >> 16) & 0xFF);
            out[1] = JSAMPLE((in[x] >> 8) & 0xFF);
            out[2] = JSAMPLE(in[x] & 0xFF);
        }
        jpeg_write_scanlines(&codec, row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

}  // namespace

Image* DecodeJpeg(const uint8_t* data, size_t size) {
    int width = 0, height = 0;
    uint32_t* bits = DecodeJpegPixels(data, size, &width, &height);
    return bits ? Image::Adopt(bits, width, height) : nullptr;
}

bool WriteJpegFile(const std::string& fileName, const Image* image) {
    if (!image || !image->mBits || image->mWidth <= 0 || image->mHeight <= 0 ||
        image->mWidth > JPEG_MAX_DIMENSION || image->mHeight > JPEG_MAX_DIMENSION)
        return false;
    FILE* file = platform::OpenFile(fileName, "wb");
    if (!file) return false;
    bool ok = EncodeJpeg(file, image->mBits, image->mWidth, image->mHeight);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::remove(platform::FilePath(fileName).c_str());
    return ok;
}

}  // namespace ImageLib
