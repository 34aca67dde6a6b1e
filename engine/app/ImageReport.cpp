/*
 * Writes an HTML page listing memory images into a folder, with a PNG of each non-empty picture
 * and a JPEG thumbnail linked from its row. MakeRows estimates the bytes held in each storage form
 * and sorts images largest first; Write sums the columns, adds one table row per image and a
 * totals row, and writes the page file last. ClearFolder removes whatever is at the folder path
 * and makes the directories again.
 */
#include "engine/app/ImageReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/base/PathUtils.h"
#include "engine/graphics/ImageTextureSet.h"
#include "engine/base/StringUtils.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/DataPath.h"

namespace Brisk {

TextureFigures TextureFiguresOf(const MemoryImage& image) {
    TextureFigures figures;
    const auto* set = static_cast<const ImageTextureSet*>(image.GetTextureData());
    // The texture data is taken to be an ImageTextureSet; a null set or format 0 returns the
    // figures as default-constructed.
    if (!set || set->format == 0) return figures;
    figures.present = true;
    figures.formatCode = int(set->format);
    figures.bytes = set->textureMemory;
    return figures;
}

const char* TextureFormatName(int code) {
    switch (code) {
        case 1: return "A8R8G8B8";
        case 2: return "A4R4G4B4";
        case 4: return "R5G6B5";
        case 8: return "Palette8";
        // An unknown code gives an empty name, leaving only the byte count under "Texture".
        default: return "";
    }
}

namespace {

// "<TD>" + the text, or "&nbsp;" for an empty cell, + "</TD>", on its own line.
std::string Cell(const std::string& text) { return "<TD>" + (text.empty() ? std::string("&nbsp;") : text) + "</TD>\n"; }

// A count cell: "name<BR>count", empty for 0.
std::string CountCell(const char* name, int64_t bytes) {
    // Zero bytes give an empty cell, which Cell fills with &nbsp;.
    return Cell(bytes ? std::string(name) + "<BR>" + CommaSeparate(bytes) : std::string());
}

std::string FlagCell(const char* name, bool set) { return Cell(set ? name : ""); }

std::string Numbered(const char* format, int n) { return FormatString(format, n); }

}  // namespace

std::vector<ImageReport::Row> ImageReport::MakeRows(const std::vector<MemoryImage*>& images) {
    std::vector<Row> rows;
    rows.reserve(images.size());
    for (MemoryImage* image : images) {
        if (!image) continue;
        Row row;
        row.image = image;
        row.width = image->GetWidth();
        row.height = image->GetHeight();
        // Negative sizes count as 0 and the product is taken in 64 bits. Example: 100 x 50 gives n
        // = 5000, so 20,000 bytes of bits and, with a colour table, 5000 + 1024 = 6024.
        const int64_t n = int64_t(std::max(row.width, 0)) * int64_t(std::max(row.height, 0));
        if (image->Bits()) row.bits = 4 * n;
        if (image->ColorTable()) row.palette = n + 1024;
        if (auto* surfaceImage = dynamic_cast<DDImage*>(image))
            if (surfaceImage->HasSurface()) row.surface = 4 * n;
        row.texture = TextureFiguresOf(*image);
        // Native alpha counts 1024 bytes for a palettized image, else four bytes per pixel.
        if (image->NativeAlphaData()) row.nativeAlpha = image->IsPalettized() ? 1024 : 4 * n;
        if (image->RLAlphaData()) row.rlAlpha = n;
        if (image->RLAdditiveData()) row.rlAdditive = n;
        row.total = row.bits + row.palette + row.surface + row.texture.bytes + row.nativeAlpha + row.rlAlpha +
                    row.rlAdditive;
        rows.push_back(row);
    }
    // Stable sort: images with equal totals keep their input order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.total > b.total; });
    return rows;
}

bool ImageReport::MakeThumbnail(const uint32_t* pixels, int width, int height, ImageLib::Image& out) {
    if (!pixels || width <= 0 || height <= 0) return false;
    if (!out.Allocate(kThumbnailSize, kThumbnailSize)) return false;
    for (int y = 0; y < kThumbnailSize; ++y) {
        // Each output row samples the source row at the centre of its band; since y + 0.5 <
        // kThumbnailSize, sy stays below height, and likewise sx below width.
        const int sy = int((y + 0.5) * height) / kThumbnailSize;
        for (int x = 0; x < kThumbnailSize; ++x) {
            const int sx = int((x + 0.5) * width) / kThumbnailSize;
            out.mBits[y * kThumbnailSize + x] = pixels[size_t(sy) * size_t(width) + size_t(sx)];
        }
    }
    return true;
}

bool ImageReport::Write(const std::vector<MemoryImage*>& images, const std::string& folder,
                        const std::string& when) {
    // Paths are joined with a backslash.
    const std::string prefix = folder + "\\";
    FILE* file = platform::OpenFile(prefix + "imagelist.html", "w");
    // If the page cannot be opened nothing is written and the result is false.
    if (!file) return false;
    const std::vector<Row> rows = MakeRows(images);

    std::string page = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + when + "</B></FONT><BR>";
    Row sums;
    for (const Row& row : rows) {
        sums.total += row.total;
        sums.bits += row.bits;
        sums.palette += row.palette;
        sums.surface += row.surface;
        sums.texture.bytes += row.texture.bytes;
        sums.nativeAlpha += row.nativeAlpha;
        sums.rlAlpha += row.rlAlpha;
        sums.rlAdditive += row.rlAdditive;
    }
    page += "Total Image Allocation: " + CommaSeparate(sums.total) + " bytes<BR>";
    page += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n";

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        MemoryImage* image = row.image;
        // Files are named by position in the sorted rows, so row 3 links img0003.png and
        // thumb0003.jpg.
        const std::string pictureName = Numbered("img%04d.png", int(i));
        const std::string thumbName = Numbered("thumb%04d.jpg", int(i));
        page += "<TR>\n";
        page += "<TD><A HREF=" + pictureName + "><IMG SRC=" + thumbName + " WIDTH=64 HEIGHT=64></A></TD>\n";
        page += "<TD ALIGN=RIGHT>" +
                FormatString("%d x %d<BR>%s bytes", row.width, row.height, CommaSeparate(row.total).c_str()) +
                "</TD>\n";
        page += CountCell("mBits", row.bits);
        page += CountCell("Palletized", row.palette);
        page += CountCell("DDSurface", row.surface);
        page += Cell(row.texture.present ? std::string("Texture<BR>") + TextureFormatName(row.texture.formatCode) +
                                               "<BR>" + CommaSeparate(row.texture.bytes)
                                         : std::string());
        page += FlagCell("Volatile", image->IsVolatile());
        page += FlagCell("Forced", image->IsForced());
        page += FlagCell("HasAlpha", image->HasAlpha());
        page += FlagCell("HasTrans", image->HasTrans());
        page += CountCell("NativeAlpha", row.nativeAlpha);
        page += CountCell("RLAlpha", row.rlAlpha);
        page += CountCell("RLAdditive", row.rlAdditive);
        page += "</TR>\n";

        // An empty picture has no pixels to show.
        if (row.width <= 0 || row.height <= 0) continue;
        // A copy gives its pixels, so that the image keeps its storage form.
        MemoryImage copy(*image);
        ImageLib::Image picture;
        const uint32_t* pixels = copy.PixelData();
        // A missing pixel buffer or failed allocation skips only this image's files; its table row
        // is already on the page.
        if (!pixels || !picture.Allocate(row.width, row.height)) continue;
        std::copy(pixels, pixels + size_t(row.width) * size_t(row.height), picture.mBits);
        ImageLib::WritePngFile(prefix + pictureName, &picture);
        ImageLib::Image thumbnail;
        // A failed thumbnail leaves just the full picture.
        if (MakeThumbnail(pixels, row.width, row.height, thumbnail))
            ImageLib::WriteJpegFile(prefix + thumbName, &thumbnail);
    }

    // The totals line fills the same 13 columns: label, total, the bits, palette, surface and
    // texture sums, four blanks under the flags, then the three alpha sums.
    page += "<TD>Totals</TD>\n";
    for (int64_t sum : {sums.total, sums.bits, sums.palette, sums.surface, sums.texture.bytes})
        page += "<TD>" + CommaSeparate(sum) + "</TD>\n";
    for (int i = 0; i < 4; ++i) page += "<TD>&nbsp;</TD>\n";
    for (int64_t sum : {sums.nativeAlpha, sums.rlAlpha, sums.rlAdditive})
        page += "<TD>" + CommaSeparate(sum) + "</TD>\n";
    page += "</TABLE></CENTER></BODY></HTML>";

    // The file is closed even after a short write; either failure makes the result false.
    bool ok = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

bool ImageReport::ClearFolder(const std::string& folder) {
    const std::string real = platform::FilePath(folder);
    struct stat st;
    // lstat does not follow links, so a link at the path is removed itself and its target is kept;
    // a missing path goes straight to MakeDirectories.
    if (::lstat(real.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            ::unlink(real.c_str());  // a link goes as a link, never followed
        else if (S_ISDIR(st.st_mode))
            DeleteDirectoryTree(folder);
    }
    // The result is whether the directories could be made.
    return MakeDirectories(folder);
}

}  // namespace Brisk
