/*
 * A binary input archive for tests. Built with a stream, it reads like Boost's binary_iarchive.
 * Built with a Lua machine, it reads nothing and hands out that machine for every machine
 * reference. The explicit instantiations build Boost's binary archive templates for this type, and
 * FirstDifference and Hex help report where two byte strings part.
 */
#include "framework/graphics/tests/ArchiveLayout.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>

#include <algorithm>
#include <cstdio>

namespace boost {
namespace archive {
// Boost's binary archive code is templated on the derived archive, so each part has to be
// instantiated here for LayoutArchive.
template class detail::archive_serializer_map<archivelayout::LayoutArchive>;
template class basic_binary_iprimitive<archivelayout::LayoutArchive, std::istream::char_type,
                                       std::istream::traits_type>;
template class basic_binary_iarchive<archivelayout::LayoutArchive>;
template class binary_iarchive_impl<archivelayout::LayoutArchive, std::istream::char_type, std::istream::traits_type>;
}  // namespace archive
}  // namespace boost

namespace archivelayout {

namespace {
// Giving reads nothing; the archive still needs a stream to stand on.
std::istringstream gNothing;
}  // namespace

// Flags 0 make the archive expect the standard header, which init(0) then reads and checks.
LayoutArchive::LayoutArchive(std::istream& in) : Impl(in, 0) { init(0); }

// Giving mode skips the header, because nothing is read from the empty stream.
LayoutArchive::LayoutArchive(wv::lua::CLua* machine)
    : Impl(gNothing, boost::archive::no_header), mGiving(true), mMachine(machine) {}

LayoutArchive& LayoutArchive::Machine(wv::lua::CLua*& machine) {
    if (mGiving) {
        machine = mMachine;
    } else {
        wv::lua::CLuaRefSerializator reference(machine);
        *this >> reference;
    }
    return *this;
}

size_t FirstDifference(const std::string& a, const std::string& b) {
    // Only the shorter length is compared. "abc" against "abd" gives 2, and "ab" against "abc"
    // also gives 2.
    return size_t(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
}

std::string Hex(const std::string& bytes, size_t at) {
    std::string text;
    // Room for two hex digits, a space and the terminator.
    char digits[4];
    // At most 12 bytes from `at` are shown, the last space is trimmed, and a start past the end
    // gives "nothing".
    for (size_t i = at; i < bytes.size() && i < at + 12; ++i) {
        std::snprintf(digits, sizeof digits, "%02X ", unsigned(static_cast<unsigned char>(bytes[i])));
        text += digits;
    }
    return text.empty() ? "nothing" : text.substr(0, text.size() - 1);
}

}  // namespace archivelayout
