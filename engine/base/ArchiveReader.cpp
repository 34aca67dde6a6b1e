#include "engine/base/ArchiveReader.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>

namespace boost {
namespace archive {
template class detail::archive_serializer_map<Brisk::ArchiveReader>;
template class basic_binary_iprimitive<Brisk::ArchiveReader, std::istream::char_type, std::istream::traits_type>;
template class basic_binary_iarchive<Brisk::ArchiveReader>;
template class binary_iarchive_impl<Brisk::ArchiveReader, std::istream::char_type, std::istream::traits_type>;
}  // namespace archive
}  // namespace boost

namespace Brisk {

namespace detail {

ArchiveInputBounds::ArchiveInputBounds(std::istream& in) : mBuffer(in.rdbuf()) {
    if (!mBuffer) return;
    const std::streamoff here = mBuffer->pubseekoff(0, std::ios::cur, std::ios::in);
    const std::streamoff end = mBuffer->pubseekoff(0, std::ios::end, std::ios::in);
    if (here < 0 || end < 0) return;  // not seekable: nothing may be allocated
    mBuffer->pubseekoff(here, std::ios::beg, std::ios::in);
    mEnd = end;
}

uint64_t ArchiveInputBounds::Remaining() const {
    if (!mBuffer) return 0;
    const std::streamoff here = mBuffer->pubseekoff(0, std::ios::cur, std::ios::in);
    return here < 0 || here > mEnd ? 0 : uint64_t(mEnd - here);
}

}  // namespace detail

namespace {
// Our header: the signature as a text (8-byte length and 22 characters), the
// library version in two bytes, the sizes of int, long, float and double and
// a 4-byte endianness mark. The library reads the version byte by byte and
// asserts on the end of the stream, so a shorter stream is refused first.
constexpr uint64_t kHeaderSize = 40;
}  // namespace

ArchiveReader::ArchiveReader(std::istream& in, unsigned int flags) : ArchiveInputBounds(in), Impl(in, flags) {
    if (!(flags & boost::archive::no_header))
        RequireArchive(Remaining() >= kHeaderSize, "it is shorter than the archive header");
    init(flags);
}

void ArchiveReader::DeleteUnownedObjects() {
    std::vector<std::pair<void*, void (*)(void*)>> created;
    created.swap(mCreated);
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        if (mAdopted.count(it->first) == 0) it->second(it->first);
    }
}

bool ArchiveReader::HasUnownedObjects() const {
    for (const auto& created : mCreated)
        if (mAdopted.count(created.first) == 0) return true;
    return false;
}

void ArchiveReader::load(std::string& s) {
    std::size_t length = 0;
    Primitive::load(length);
    RequireArchive(length <= Remaining(), "a text is longer than the rest of the archive");
    s.resize(length);
    if (length > 0) load_binary(&s[0], length);
}

void ArchiveReader::load(bool& b) {
    unsigned char byte = 0;
    load_binary(&byte, 1);
    RequireArchive(byte <= 1, "a truth value is neither 0 nor 1");
    b = byte != 0;
}

void ArchiveReader::load_override(boost::serialization::collection_size_type& t) {
    Impl::load_override(t);
    // Every element takes at least one byte.
    RequireArchive(std::size_t(t) <= Remaining(), "a count is larger than the rest of the archive");
}

}  // namespace Brisk
