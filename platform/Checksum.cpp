/*
 * Computes CRC-32 through zlib's crc32_z, continuing from the given value.
 */
#include "platform/Checksum.h"

#include <zlib.h>

namespace platform {

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
    return uint32_t(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

}  // namespace platform
