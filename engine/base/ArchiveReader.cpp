#include "engine/base/ArchiveReader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/serialization/extended_type_info.hpp>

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

// The class number the library writes for a null pointer.
constexpr int16_t kNullPointer = -1;

// Class names are written with their length; the library keeps them below this.
constexpr size_t kMaxClassName = BOOST_SERIALIZATION_MAX_KEY_SIZE - 1;

// Library versions from 8 on write class numbers in 2 bytes, tracking flags
// in 1 and class versions and object numbers in 4, as the reader reads them.
constexpr unsigned kOldestLibrary = 8;

std::string ClassName(const boost::archive::detail::basic_iserializer& serializer) {
    const boost::serialization::extended_type_info& type = serializer.get_eti();
    if (type.get_key()) return type.get_key();
    const char* mangled = type.get_debug_info();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

// Sets a value for one scope and puts the old one back when it ends, however
// it ends.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& place, T value) : mPlace(place), mOld(place) { mPlace = value; }
    explicit ScopedValue(T& place) : mPlace(place), mOld(place) {}
    ~ScopedValue() { mPlace = mOld; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& mPlace;
    T mOld;
};

// One level deeper for one scope; refused past the bound.
class Nesting {
public:
    explicit Nesting(int& depth) : mDepth(depth) {
        if (mDepth >= ArchiveReader::kMaxNesting)
            throw ArchiveDamaged("objects are nested deeper than " + std::to_string(ArchiveReader::kMaxNesting) +
                                 " levels");
        ++mDepth;
    }
    ~Nesting() { --mDepth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& mDepth;
};

}  // namespace

ArchiveTooNew::ArchiveTooNew(const std::string& className, unsigned fileVersion, unsigned ownVersion)
    : ArchiveDamaged(WholeText{}, "the archive was written by a newer version of the game (it holds \"" + className +
                                      "\" in version " + std::to_string(fileVersion) + ", this game reads up to " +
                                      std::to_string(ownVersion) + ")") {}

ArchiveReader::ArchiveReader(std::istream& in, unsigned int flags) : ArchiveInputBounds(in), Impl(in, flags) {
    if (!(flags & boost::archive::no_header))
        RequireArchive(Remaining() >= kHeaderSize, "it is shorter than the archive header");
    init(flags);
    RequireArchive(get_library_version() >= boost::serialization::library_version_type(kOldestLibrary),
                   "it was written by an archive library too old for this game");
}

void ArchiveReader::DeleteUnownedObjects() {
    std::vector<std::function<void()>> release;
    release.swap(mOnFailure);
    for (const auto& step : release) step();
    std::vector<std::pair<void*, void (*)(void*)>> created;
    created.swap(mCreated);
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        if (mAdopted.count(it->first) == 0) it->second(it->first);
    }
    mCreatedSet.clear();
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

// Classes are numbered in the order the reader meets them, as the writer
// numbered them: the class of each pointer before it is read, and the class
// of each object.
int ArchiveReader::RegisterClass(const ClassSerializer& serializer) {
    const auto found = mClassIds.find(&serializer.get_eti());
    int id;
    if (found != mClassIds.end()) {
        id = found->second;
    } else {
        id = int(mClasses.size());
        mClassIds.emplace(&serializer.get_eti(), id);
        mClasses.push_back({&serializer, nullptr});
    }
    mClasses[size_t(id)].pointerSerializer = serializer.get_bpis_ptr();
    return id;
}

// The first object of a class is preceded by the class's tracking flag and
// version.
void ArchiveReader::LoadPreamble(ClassEntry& entry) {
    if (entry.initialized) return;
    if (entry.serializer->class_info()) {
        const uint8_t tracking = ReadRaw<uint8_t>();
        RequireArchive(tracking <= 1, "a tracking flag is neither 0 nor 1");
        const uint32_t version = ReadRaw<uint32_t>();
        const unsigned own = entry.serializer->version();
        if (version > own) throw ArchiveTooNew(ClassName(*entry.serializer), version, own);
        entry.tracking = tracking != 0;
        entry.fileVersion = version;
    } else {
        entry.tracking = entry.serializer->tracking(get_flags());
        entry.fileVersion = entry.serializer->version();
    }
    entry.initialized = true;
}

bool ArchiveReader::ReadObjectId(int classId, size_t& id) {
    const uint32_t read = ReadRaw<uint32_t>();
    if (read < mObjects.size()) {
        RequireArchive(mObjects[read].classId == classId, "an object reference names an object of another class");
        id = read;
        return true;
    }
    RequireArchive(read == mObjects.size(), "an object number is out of sequence");
    id = read;
    return false;
}

void ArchiveReader::LoadObject(void* address, const ClassSerializer& serializer) {
    const Nesting nesting(mDepth);
    const ScopedValue<bool> isPointer(mMovable.isPointer, false);
    // The object a pointer just made: its class and number were read with it.
    if (address == mPending.object && &serializer == mPending.serializer) {
        serializer.load_object_data(*this, address, mPending.version);
        return;
    }
    const int classId = RegisterClass(serializer);
    LoadPreamble(mClasses[size_t(classId)]);
    const bool tracking = mClasses[size_t(classId)].tracking;
    const unsigned version = mClasses[size_t(classId)].fileVersion;

    const size_t thisId = mObjects.size();
    if (tracking) {
        size_t id = 0;
        // An object written before is not read again.
        if (ReadObjectId(classId, id)) return;
        mObjects.push_back({address, classId});
        mMovable.end = mObjects.size();
    }
    serializer.load_object_data(*this, address, version);
    mMovable.recent = thisId;
}

const ArchiveReader::PointerSerializer* ArchiveReader::LoadPointer(void*& address, const PointerSerializer* declared,
                                                                   FindPointerSerializer find) {
    const Nesting nesting(mDepth);
    const ScopedValue<bool> isPointer(mMovable.isPointer, true);

    const int16_t classId = ReadRaw<int16_t>();
    if (classId == kNullPointer) {
        address = nullptr;
        return declared;
    }
    RequireArchive(classId >= 0 && size_t(classId) <= mClasses.size(), "a class number is out of range");
    if (size_t(classId) == mClasses.size()) {
        // A class met for the first time: a pointer to a base names the
        // object's own class.
        const PointerSerializer* found = declared;
        if (!declared || declared->get_basic_serializer().is_polymorphic()) {
            std::string name;
            load(name);
            RequireArchive(!name.empty() && name.size() <= kMaxClassName, "a class name is empty or too long");
            const boost::serialization::extended_type_info* type =
                boost::serialization::extended_type_info::find(name.c_str());
            found = type ? find(*type) : nullptr;
            RequireArchive(found != nullptr, "a pointer names a class that is not read through pointers");
        }
        RequireArchive(found != nullptr && RegisterClass(found->get_basic_serializer()) == classId,
                       "a class number is out of sequence");
        mClasses[size_t(classId)].pointerSerializer = found;
    }
    const PointerSerializer* actual = mClasses[size_t(classId)].pointerSerializer;
    RequireArchive(actual != nullptr, "a pointer names a class that is not read through pointers");
    LoadPreamble(mClasses[size_t(classId)]);
    const bool tracking = mClasses[size_t(classId)].tracking;
    const unsigned version = mClasses[size_t(classId)].fileVersion;

    if (tracking) {
        size_t id = 0;
        if (ReadObjectId(classId, id)) {
            address = mObjects[id].address;
            return actual;
        }
    }

    void* object = actual->heap_allocation();
    mAllocated = object;
    const size_t created = mCreated.size();
    mReading.push_back(object);
    struct ReadingEnds {
        std::vector<const void*>& reading;
        ~ReadingEnds() { reading.pop_back(); }
    } ends{mReading};
    try {
        if (!tracking) {
            actual->load_object_ptr(*this, object, version);
        } else {
            const ScopedValue<Pending> pending(mPending, Pending{object, &actual->get_basic_serializer(), version});
            const ScopedValue<size_t> end(mMovable.end);
            // Listed before it is read, so that what it holds can point back at it.
            mObjects.push_back({object, classId});
            actual->load_object_ptr(*this, object, version);
        }
    } catch (...) {
        // Memory whose object was never made is the reader's to free; a made
        // object is freed with the others (DeleteUnownedObjects).
        if (mCreated.size() == created || mCreated[created].first != object) ::operator delete(object);
        throw;
    }
    address = object;
    return actual;
}

void ArchiveReader::reset_object_address(const void* newAddress, const void* oldAddress) {
    if (mMovable.isPointer) return;
    const size_t end = std::min(mMovable.end, mObjects.size());
    size_t i = mMovable.recent;
    while (i < end && mObjects[i].address != oldAddress) ++i;
    for (; i < end; ++i) {
        // Objects made through pointers live on their own and do not move.
        if (mCreatedSet.count(mObjects[i].address)) continue;
        const uintptr_t offset = uintptr_t(mObjects[i].address) - uintptr_t(oldAddress);
        mObjects[i].address = reinterpret_cast<void*>(uintptr_t(newAddress) + offset);
    }
}

}  // namespace Brisk
