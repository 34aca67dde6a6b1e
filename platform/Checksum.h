#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// CRC-32 as zip and PNG compute it (polynomial 0xEDB88320, initial and final
// inversion), continued from `crc` (0 to start), so a checksum of several
// pieces is Crc32(b, nb, Crc32(a, na)).
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace platform
