#pragma once
// Binary archives of live objects (saved games). They are written with the
// serialization library's binary output archive and read with ArchiveReader,
// which reads the same bytes and treats them as outside input:
//  - every text length and collection count is checked against the bytes
//    left in the stream before anything is allocated for it;
//  - objects that would run code from the archive (Lua text) ask TrustsCode()
//    and stay inert unless the caller trusts the data;
//  - values an object cannot hold raise ArchiveDamaged (see RequireArchive).
// The layout is that of our own 64-bit build (8-byte sizes and counts).
//
// Classes with private fields declare
//     friend class boost::serialization::access;
//     template <class Archive> void serialize(Archive& ar, unsigned version);
// (with the forward declaration of ArchiveAccess.h) and define the template
// in their folder's archive file, instantiated with BRISK_ARCHIVE_MEMBER.
#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cstdint>
#include <istream>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Brisk {

using ArchiveWriter = boost::archive::binary_oarchive;

// An archive whose bytes cannot be the saved objects.
class ArchiveDamaged : public std::runtime_error {
public:
    explicit ArchiveDamaged(const std::string& what) : std::runtime_error("the archive is damaged: " + what) {}
};

// Throws ArchiveDamaged(`what`) unless `ok`.
inline void RequireArchive(bool ok, const char* what) {
    if (!ok) throw ArchiveDamaged(what);
}

namespace detail {
// The stream's end, known before the archive reads its header.
class ArchiveInputBounds {
protected:
    explicit ArchiveInputBounds(std::istream& in);
    // Bytes not read yet.
    uint64_t Remaining() const;

private:
    std::streambuf* mBuffer;
    std::streamoff mEnd = 0;
};
}  // namespace detail

class ArchiveReader
    : private detail::ArchiveInputBounds,
      public boost::archive::binary_iarchive_impl<ArchiveReader, std::istream::char_type, std::istream::traits_type> {
    using Impl = boost::archive::binary_iarchive_impl<ArchiveReader, std::istream::char_type, std::istream::traits_type>;
    using Primitive =
        boost::archive::basic_binary_iprimitive<ArchiveReader, std::istream::char_type, std::istream::traits_type>;

public:
    // Reads the archive header at once (unless `flags` has no_header).
    explicit ArchiveReader(std::istream& in, unsigned int flags = 0);

    // Whether Lua text read from this archive may run. False unless the
    // caller set it: a saved game is outside input.
    bool TrustsCode() const { return mTrustCode; }
    void SetTrustCode(bool trust) { mTrustCode = trust; }

    // The library makes objects read through pointers and leaves them to
    // the pointers: an object whose reading failed, and those being read
    // around it, belong to no one. The archive keeps a list of the objects
    // it made (of polymorphic classes) and of those a shared pointer took
    // over, so that a failed read can free the others.
    template <class T>
    void NoteCreated(T* object) {
        mCreated.emplace_back(object, [](void* p) { delete static_cast<T*>(p); });
    }
    void NoteAdopted(const void* object) { mAdopted.insert(object); }
    // After a failed read: deletes the objects made here that no shared
    // pointer took over.
    void DeleteUnownedObjects();
    // Whether an object made here belongs to no shared pointer (an archive
    // whose objects all live in shared pointers refuses such a file).
    bool HasUnownedObjects() const;

protected:
    friend class boost::archive::detail::interface_iarchive<ArchiveReader>;
    friend class boost::archive::basic_binary_iarchive<ArchiveReader>;
    friend Primitive;
    friend class boost::archive::load_access;

    using Primitive::load;
    void load(std::string& s);
    // A truth value is one byte, 0 or 1: any other byte is damage (read
    // straight into a bool, it would be no value of the type at all).
    void load(bool& b);

    template <class T>
    void load_override(T& t) {
        Impl::load_override(t);
    }
    void load_override(boost::serialization::collection_size_type& t);

private:
    bool mTrustCode = false;
    std::vector<std::pair<void*, void (*)(void*)>> mCreated;
    std::set<const void*> mAdopted;
};

// Reading an object through a pointer: constructed as the library does, and
// noted (see NoteCreated). Found by argument-dependent lookup for this archive.
template <class T, std::enable_if_t<std::is_polymorphic_v<T>, int> = 0>
void load_construct_data(ArchiveReader& ar, T* object, const unsigned int /*version*/) {
    ::new (object) T();
    ar.NoteCreated(object);
}

// Reading a shared pointer: the library's form, and the object noted as owned.
template <class U>
void load(ArchiveReader& ar, std::shared_ptr<U>& pointer, const unsigned int version) {
    boost::serialization::load(ar, pointer, version);
    if (!pointer) return;
    if constexpr (std::is_polymorphic_v<U>)
        ar.NoteAdopted(dynamic_cast<const void*>(pointer.get()));
    else
        ar.NoteAdopted(pointer.get());
}

// The archive (with its header) of `value`, written through its own
// serialize or, for a shared pointer, with the pointed-to object's class.
template <class T>
std::string WriteArchive(const T& value) {
    std::ostringstream out;
    {
        ArchiveWriter ar(out);
        ar << value;
    }
    return out.str();
}

// Reads `value` from the archive `bytes` into a new object and puts it in
// place only when the whole of it was read: a damaged or foreign archive
// throws (ArchiveDamaged, or the library's archive_exception) and leaves
// `value` as it was. `trustCode` lets Lua text from the archive run.
template <class T>
void ReadArchive(const std::string& bytes, T& value, bool trustCode = false) {
    std::istringstream in(bytes);
    T read{};
    {
        ArchiveReader ar(in);
        ar.SetTrustCode(trustCode);
        try {
            ar >> read;
        } catch (...) {
            ar.DeleteUnownedObjects();
            throw;
        }
    }
    using std::swap;
    swap(value, read);
}

}  // namespace Brisk

BOOST_SERIALIZATION_REGISTER_ARCHIVE(Brisk::ArchiveReader)
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(Brisk::ArchiveReader)

// Explicit instantiations of a member serialize template for both archives.
#define BRISK_ARCHIVE_MEMBER(Class)                                                     \
    template void Class::serialize<Brisk::ArchiveWriter>(Brisk::ArchiveWriter&, unsigned); \
    template void Class::serialize<Brisk::ArchiveReader>(Brisk::ArchiveReader&, unsigned)
