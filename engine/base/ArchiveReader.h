#pragma once
// Binary archives of live objects (saved games). They are written with the
// serialization library's binary output archive and read with ArchiveReader,
// which reads the same bytes and treats them as outside input:
//  - every text length and collection count is checked against the bytes
//    left in the stream before anything is allocated for it;
//  - objects and pointers are read by the reader's own loader (not the
//    library's): every class number, object number and reference is checked
//    against the tables read so far before it is used, a reference must name
//    an object of the class it claims, and objects nest at most kMaxNesting
//    deep;
//  - a class whose version in the file is newer than the class's own is
//    refused (ArchiveTooNew);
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
#include <boost/serialization/version.hpp>

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Brisk {

using ArchiveWriter = boost::archive::binary_oarchive;

// An archive whose bytes cannot be the saved objects.
class ArchiveDamaged : public std::runtime_error {
public:
    explicit ArchiveDamaged(const std::string& what) : std::runtime_error("the archive is damaged: " + what) {}

protected:
    struct WholeText {};
    ArchiveDamaged(WholeText, const std::string& text) : std::runtime_error(text) {}
};

// An archive that holds a class in a newer version than this game's: a
// later game wrote it, and this one cannot know the fields it added.
class ArchiveTooNew : public ArchiveDamaged {
public:
    ArchiveTooNew(const std::string& className, unsigned fileVersion, unsigned ownVersion);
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
    using ClassSerializer = boost::archive::detail::basic_iserializer;
    using PointerSerializer = boost::archive::detail::basic_pointer_iserializer;
    using FindPointerSerializer = const PointerSerializer* (*)(const boost::serialization::extended_type_info&);

public:
    // How deep objects may lie inside each other (a member, a base part, an
    // element and the object a pointer holds each count one level). The
    // shipped demo's saved game nests 32 levels deep; a thousand take less
    // than 2 MB of stack even with the sanitizers, while a crafted file
    // could otherwise nest as deep as its size allows and use up the stack.
    static constexpr int kMaxNesting = 1000;

    // Reads the archive header at once (unless `flags` has no_header).
    explicit ArchiveReader(std::istream& in, unsigned int flags = 0);

    // Whether Lua text read from this archive may run. False unless the
    // caller set it: a saved game is outside input.
    bool TrustsCode() const { return mTrustCode; }
    void SetTrustCode(bool trust) { mTrustCode = trust; }

    // Objects read through pointers are made by the reader and handed to the
    // pointers: an object whose reading failed, and those being read around
    // it, belong to no one. The reader keeps a list of the objects it made
    // and of those a shared pointer took over, so that a failed read can free
    // the others. (Collections make their elements on the stack the same
    // way: only the object the reader allocated for a pointer counts.)
    template <class T>
    void NoteCreated(T* object) {
        if (object != mAllocated) return;
        mAllocated = nullptr;
        mCreated.push_back({object, [](void* p) { delete static_cast<T*>(p); }});
        mCreatedSet.insert(object);
    }
    void NoteAdopted(const void* object) { mAdopted.insert(object); }
    // The objects whose reading through a pointer is under way, outermost
    // first: each whole object's address, from when its memory is taken
    // until its reading ends. What is read at a moment belongs to the last.
    const std::vector<const void*>& ObjectsInReading() const { return mReading; }
    // `hook` hears of every shared pointer read that names an object (read
    // just now or before), with the whole object's address; the holder is
    // the last of ObjectsInReading (none: the archive's own top level).
    void OnHeld(std::function<void(const void* object)> hook) { mOnHeld = std::move(hook); }
    void NoteHeld(const void* object) {
        if (mOnHeld) mOnHeld(object);
    }
    // Whether `object` (the address of a whole object) was made by this reader.
    bool Created(const void* object) const { return mCreatedSet.count(object) != 0; }
    // `release` runs when the read fails, before the objects that no one owns
    // are freed: objects that hold each other through shared pointers (a
    // composition that holds its own holder) let go of each other, so that
    // none is left behind. What `release` touches must outlive the read (the
    // objects the reader made do: they are freed after it).
    void OnFailure(std::function<void()> release) { mOnFailure.push_back(std::move(release)); }
    // After a failed read: runs the OnFailure steps and deletes the objects
    // made here that no shared pointer took over.
    void DeleteUnownedObjects();
    // Whether an object made here belongs to no shared pointer (an archive
    // whose objects all live in shared pointers refuses such a file).
    bool HasUnownedObjects() const;

    // The reader's own form of the library's object and pointer loading (the
    // library's templates are pointed here for this archive, see below).
    void LoadObject(void* address, const ClassSerializer& serializer);
    const PointerSerializer* LoadPointer(void*& address, const PointerSerializer* declared,
                                         FindPointerSerializer find);
    // Collections read an element into a temporary and then move it into
    // place: objects read as part of it are found at the new address.
    void reset_object_address(const void* newAddress, const void* oldAddress);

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

    // The library's register_type (the class of a pointer, before it is
    // read) lands here: classes are numbered in the order they are met.
    void register_basic_serializer(const ClassSerializer& serializer) { RegisterClass(serializer); }

private:
    struct ClassEntry {
        const ClassSerializer* serializer;
        const PointerSerializer* pointerSerializer;
        unsigned fileVersion = 0;
        bool tracking = false;
        bool initialized = false;
    };
    struct ObjectEntry {
        void* address;
        int classId;
    };
    // The objects of the latest object read (recent up to end), which move
    // with it when a collection moves it into place; none while a pointer's
    // object is read.
    struct MovableObjects {
        size_t end = 0;
        size_t recent = 0;
        bool isPointer = false;
    };
    // The object a pointer made, whose own reading comes next.
    struct Pending {
        const void* object = nullptr;
        const ClassSerializer* serializer = nullptr;
        unsigned version = 0;
    };

    int RegisterClass(const ClassSerializer& serializer);
    void LoadPreamble(ClassEntry& entry);
    // Reads an object number: the index of an earlier object (a reference,
    // true) or the next number (a new object, false).
    bool ReadObjectId(int classId, size_t& id);
    template <class T>
    T ReadRaw() {
        T value{};
        load_binary(&value, sizeof(T));
        return value;
    }

    bool mTrustCode = false;
    const void* mAllocated = nullptr;  // memory for a pointer's object, not made yet
    std::vector<std::pair<void*, void (*)(void*)>> mCreated;
    std::set<const void*> mCreatedSet;
    std::set<const void*> mAdopted;
    std::vector<std::function<void()>> mOnFailure;
    std::vector<const void*> mReading;
    std::function<void(const void*)> mOnHeld;

    std::vector<ClassEntry> mClasses;
    std::map<const boost::serialization::extended_type_info*, int> mClassIds;
    std::vector<ObjectEntry> mObjects;
    MovableObjects mMovable;
    Pending mPending;
    int mDepth = 0;
};

// Reading an object through a pointer: constructed as the library does, and
// noted (see NoteCreated). Found by argument-dependent lookup for this archive.
template <class T>
void load_construct_data(ArchiveReader& ar, T* object, const unsigned int /*version*/) {
    boost::serialization::access::construct(object);
    ar.NoteCreated(object);
}

// Reading a shared pointer: the library's form, for an object the reader
// made (an object that lives elsewhere, a member or a list element, must not
// get an owner), noted as owned.
template <class U>
void load(ArchiveReader& ar, std::shared_ptr<U>& pointer, const unsigned int /*version*/) {
    U* object = nullptr;
    ar >> boost::serialization::make_nvp("px", object);
    const void* whole = nullptr;
    if (object) {
        if constexpr (std::is_polymorphic_v<U>)
            whole = dynamic_cast<const void*>(object);
        else
            whole = object;
        RequireArchive(ar.Created(whole), "a shared pointer names an object that is part of another");
    }
    auto& helper = ar.template get_helper<boost::serialization::shared_ptr_helper<std::shared_ptr>>(
        boost::serialization::shared_ptr_helper_id);
    helper.reset(pointer, object);
    if (whole) {
        ar.NoteAdopted(whole);
        ar.NoteHeld(whole);
    }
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

// The library's loading of objects and pointers, for ArchiveReader: the same
// steps as the library's (values, enumerations and arrays as there), with the
// class and object bookkeeping done by the reader.
namespace boost {
namespace archive {
namespace detail {

template <>
struct load_non_pointer_type<Brisk::ArchiveReader> {
    // `Held` is const for the library's wrappers (names, arrays), which are
    // made on the spot and read through.
    template <class Held>
    static void invoke(Brisk::ArchiveReader& ar, Held& held) {
        namespace bs = boost::serialization;
        using T = std::remove_const_t<Held>;
        T& t = const_cast<T&>(held);
        check_object_versioning<T>();
        check_object_level<T>();
        if constexpr (bs::implementation_level<T>::value == bs::primitive_type) {
            load_access::load_primitive(ar, t);
        } else if constexpr (bs::implementation_level<T>::value < bs::object_class_info &&
                             bs::tracking_level<T>::value == bs::track_never) {
            bs::serialize_adl(ar, t, bs::version<T>::value);
        } else {
            ar.LoadObject(std::addressof(t),
                          bs::singleton<iserializer<Brisk::ArchiveReader, T>>::get_const_instance());
        }
    }
};

template <>
struct load_pointer_type<Brisk::ArchiveReader> {
    static const basic_pointer_iserializer* find(const boost::serialization::extended_type_info& type) {
        return static_cast<const basic_pointer_iserializer*>(archive_serializer_map<Brisk::ArchiveReader>::find(type));
    }

    template <class T>
    static void invoke(Brisk::ArchiveReader& ar, T*& t) {
        namespace bs = boost::serialization;
        check_pointer_level<T>();
        check_pointer_tracking<T>();
        const basic_pointer_iserializer* declared = nullptr;
        if constexpr (!bs::is_abstract<const T>::value) declared = ar.register_type(static_cast<T*>(nullptr));
        void* address = nullptr;
        const basic_pointer_iserializer* actual = ar.LoadPointer(address, declared, find);
        if (address && actual != declared) {
            // The object's own class, seen as the pointer's.
            address = const_cast<void*>(bs::void_upcast(
                actual->get_eti(), bs::type_info_implementation<T>::type::get_const_instance(), address));
            Brisk::RequireArchive(address != nullptr, "a pointer holds an object of a class that does not fit it");
        }
        t = static_cast<T*>(address);
    }
};

// Each archive has one map of the classes it reads or writes through
// pointers: the writer's is the serialization library's own, the reader's is
// made in ArchiveReader.cpp. A unit that includes the library's map
// implementation (archive_serializer_map.ipp) would otherwise make a map of
// its own for every archive it uses, and the program would look classes up
// in one map and register them in another.
extern template class archive_serializer_map<boost::archive::binary_oarchive>;
extern template class archive_serializer_map<Brisk::ArchiveReader>;

}  // namespace detail
}  // namespace archive
}  // namespace boost

BOOST_SERIALIZATION_REGISTER_ARCHIVE(Brisk::ArchiveReader)
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(Brisk::ArchiveReader)

// Explicit instantiations of a member serialize template for both archives.
#define BRISK_ARCHIVE_MEMBER(Class)                                                     \
    template void Class::serialize<Brisk::ArchiveWriter>(Brisk::ArchiveWriter&, unsigned); \
    template void Class::serialize<Brisk::ArchiveReader>(Brisk::ArchiveReader&, unsigned)
