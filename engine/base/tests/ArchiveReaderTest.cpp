// The archive reader's own loading of objects and pointers: class numbers,
// object numbers and references are checked before they are used, nesting is
// bounded, class versions are honoured (an older class version reads with the
// new field's default, a newer one is refused), and a refused archive leaves
// no object behind. The archives are written by the library and patched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "engine/base/ArchiveReader.h"

namespace readertest {

// Nodes count themselves, so that a test sees every one freed.
struct Node {
    Node() { ++live; }
    explicit Node(int v) : value(v) { ++live; }
    Node(const Node& other) : value(other.value), children(other.children) { ++live; }
    Node& operator=(const Node&) = default;
    virtual ~Node() { --live; }

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        if constexpr (Archive::is_loading::value)
            ar.OnFailure([this] { std::vector<std::shared_ptr<Node>>().swap(children); });
        ar & value & children;
    }

    static inline int live = 0;
    int value = 0;
    std::vector<std::shared_ptr<Node>> children;
};

struct Leaf : Node {
    Leaf() = default;
    Leaf(int v, float w) : Node(v), weight(w) {}

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar & boost::serialization::base_object<Node>(*this) & weight;
    }

    float weight = 0;
};

// A node and what comes after it in the archive.
struct NodeThenNumber {
    std::shared_ptr<Node> node;
    int number = 0;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar & node & number;
    }
};

// A node held in place and a shared pointer that names it.
struct HeldInPlace {
    Node inner;
    std::shared_ptr<Node> alias;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar & inner & alias;
    }
};

// One class in two versions: version 1 added `added`.
struct Before {
    int kept = 0;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar & kept;
    }
};

struct After {
    int kept = 0;
    int added = 7;

    template <class Archive>
    void serialize(Archive& ar, unsigned version) {
        ar & kept;
        if (version >= 1) ar & added;
    }
};

}  // namespace readertest

BOOST_CLASS_EXPORT(readertest::Node)
BOOST_CLASS_EXPORT(readertest::Leaf)
BOOST_CLASS_VERSION(readertest::After, 1)

namespace {

using Brisk::ArchiveDamaged;
using Brisk::ReadArchive;
using Brisk::WriteArchive;
using readertest::Leaf;
using readertest::Node;

template <class T>
void Put(std::string& bytes, size_t at, T value) {
    ASSERT_LE(at + sizeof(T), bytes.size());
    std::memcpy(&bytes[at], &value, sizeof(T));
}

template <class T>
T Get(const std::string& bytes, size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

size_t Find(const std::string& bytes, const void* what, size_t size) {
    return bytes.find(std::string(static_cast<const char*>(what), size));
}

// What reading `bytes` as T throws; empty when it reads.
template <class T>
std::string Refusal(const std::string& bytes) {
    T read{};
    try {
        ReadArchive(bytes, read);
    } catch (const ArchiveDamaged& e) {
        return e.what();
    }
    return "";
}

// A root holding a leaf twice (the second time as a reference) and a node:
//   ... leaf's weight | leaf's class, object 1 (the leaf again) | node's class, object 3, value ...
class PatchedArchive : public ::testing::Test {
protected:
    void SetUp() override {
        liveBefore = Node::live;
        auto root = std::make_shared<Node>(0x0A0A0A0A);
        auto leaf = std::make_shared<Leaf>(0x0B0B0B0B, 2.5f);
        root->children = {leaf, leaf, std::make_shared<Node>(0x0C0C0C0C)};
        bytes = WriteArchive(root);

        const float weight = 2.5f;
        const size_t after = Find(bytes, &weight, sizeof weight) + sizeof weight;
        referenceClass = after;
        referenceObject = after + 2;
        thirdObject = after + 8;
        leafName = bytes.find("readertest::Leaf");
        ASSERT_NE(leafName, std::string::npos);
        ASSERT_GT(leafName, 10u);
        ASSERT_EQ(Get<int16_t>(bytes, referenceClass), Get<int16_t>(bytes, leafName - 10));
        ASSERT_EQ(Get<uint32_t>(bytes, referenceObject), 1u);
        ASSERT_EQ(Get<uint32_t>(bytes, thirdObject), 3u);
        ASSERT_EQ(Get<int32_t>(bytes, thirdObject + 4), 0x0C0C0C0C);
    }
    void TearDown() override { EXPECT_EQ(Node::live, liveBefore) << "nodes left behind"; }

public:
    std::string bytes;
    size_t referenceClass = 0, referenceObject = 0, thirdObject = 0, leafName = 0;
    int liveBefore = 0;
};

TEST_F(PatchedArchive, ReadsAsWrittenWithTheSharedLeafShared) {
    std::shared_ptr<Node> back;
    ReadArchive(bytes, back);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->children.size(), 3u);
    EXPECT_EQ(back->children[0], back->children[1]);
    auto* leaf = dynamic_cast<Leaf*>(back->children[0].get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->weight, 2.5f);
    EXPECT_EQ(back->children[2]->value, 0x0C0C0C0C);
}

// Each damage is refused before the reader uses the number it read, and the
// objects read so far are freed (TearDown counts them).
TEST_F(PatchedArchive, ClassAndObjectNumbersAreCheckedBeforeUse) {
    struct Case {
        const char* name;
        std::function<void(PatchedArchive&)> patch;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a class number past the classes read",
         [](PatchedArchive& t) { Put<int16_t>(t.bytes, t.referenceClass, 7); }, "a class number is out of range"},
        {"a negative class number", [](PatchedArchive& t) { Put<int16_t>(t.bytes, t.referenceClass, -5); },
         "a class number is out of range"},
        {"a new class whose name was met before",
         [](PatchedArchive& t) { t.bytes.replace(t.leafName, 16, "readertest::Node"); },
         "a class number is out of sequence"},
        {"a reference to an object of another class",
         [](PatchedArchive& t) { Put<uint32_t>(t.bytes, t.referenceObject, 0); },
         "an object reference names an object of another class"},
        {"a new object numbered out of sequence",
         [](PatchedArchive& t) { Put<uint32_t>(t.bytes, t.thirdObject, 9); }, "an object number is out of sequence"},
        {"a tracking flag that is neither 0 nor 1",
         [](PatchedArchive& t) { Put<uint8_t>(t.bytes, t.leafName + 16, 5); }, "a tracking flag is neither 0 nor 1"},
    };
    const std::string written = bytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes = written;
        c.patch(*this);
        EXPECT_EQ(Refusal<std::shared_ptr<Node>>(bytes), std::string("the archive is damaged: ") + c.error);
    }
}

// A shared pointer may only own an object the reader made for a pointer: a
// member named by one would be freed twice.
TEST(ArchiveReader, ASharedPointerToAnObjectHeldInPlaceIsRefused) {
    readertest::HeldInPlace held;
    held.alias = std::shared_ptr<Node>(&held.inner, [](Node*) {});
    const std::string bytes = WriteArchive(held);
    EXPECT_EQ(Refusal<readertest::HeldInPlace>(bytes),
              "the archive is damaged: a shared pointer names an object that is part of another");
}

// Objects nest only so deep: a chain of nodes beyond the bound (each node is
// several levels: its pointer, itself, its list) is refused with the bound
// named, one well within it reads.
TEST(ArchiveReader, NestingIsBounded) {
    auto chain = [](int length) {
        auto root = std::make_shared<Node>(0);
        Node* last = root.get();
        for (int i = 1; i < length; ++i) {
            last->children.push_back(std::make_shared<Node>(i));
            last = last->children.back().get();
        }
        return root;
    };
    const int liveBefore = Node::live;
    {
        std::shared_ptr<Node> back;
        ReadArchive(WriteArchive(chain(100)), back);
        int depth = 1;
        for (Node* n = back.get(); !n->children.empty(); n = n->children[0].get()) ++depth;
        EXPECT_EQ(depth, 100);
    }
    EXPECT_EQ(Refusal<std::shared_ptr<Node>>(WriteArchive(chain(Brisk::ArchiveReader::kMaxNesting / 2))),
              "the archive is damaged: objects are nested deeper than " +
                  std::to_string(Brisk::ArchiveReader::kMaxNesting) + " levels");
    EXPECT_EQ(Node::live, liveBefore);
}

// Objects that hold each other through shared pointers let go when the read
// fails after they were joined, so none is left behind.
TEST(ArchiveReader, ARefusedArchiveFreesObjectsThatHoldEachOther) {
    readertest::NodeThenNumber written;
    written.node = std::make_shared<Node>(1);
    written.node->children.push_back(std::make_shared<Node>(2));
    written.node->children[0]->children.push_back(written.node);
    written.number = 12345;
    std::string bytes = WriteArchive(written);
    written.node->children[0]->children.clear();

    const int liveBefore = Node::live;
    bytes.resize(bytes.size() - 2);
    readertest::NodeThenNumber read;
    EXPECT_ANY_THROW(ReadArchive(bytes, read));
    EXPECT_EQ(read.node, nullptr);
    EXPECT_EQ(Node::live, liveBefore);
}

// A class read in an older version gets the default of the field added
// since; one written in a newer version than the class's own is refused.
TEST(ArchiveReader, ClassVersionsAreHonoured) {
    readertest::Before before;
    before.kept = 5;
    readertest::After after;
    ReadArchive(WriteArchive(before), after);
    EXPECT_EQ(after.kept, 5);
    EXPECT_EQ(after.added, 7);

    readertest::After newer;
    newer.kept = 6;
    newer.added = 9;
    const std::string bytes = WriteArchive(newer);
    readertest::After same;
    ReadArchive(bytes, same);
    EXPECT_EQ(same.added, 9);

    readertest::Before older;
    try {
        ReadArchive(bytes, older);
        ADD_FAILURE() << "read";
    } catch (const Brisk::ArchiveTooNew& e) {
        EXPECT_NE(std::string(e.what()).find("written by a newer version of the game"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("version 1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(older.kept, 0);
}

}  // namespace
