#pragma once
// The field order of every archived class, written down once more, apart
// from the classes' own serialize functions, so that a test can hold those
// to it.
//
// LayoutArchive is an input archive of the serialization library whose
// serialize functions are the layouts below (explicit specializations of
// the library's access::serialize, which every archived class befriends):
// each lists a class's fields in the order its saved form holds them. It
// works in two ways:
//  - giving: it reads nothing, but gives each field a value of its own (a
//    number counted up, a text made of it, one new object in an empty
//    pointer or collection of the object itself), so that no two fields of
//    an object hold the same bytes. Truth values and enumerations have only
//    0 and 1 to take: they are counted apart, and each gets one bit of its
//    count, the bit of the pass; the object is given values and checked once
//    a pass, for as many passes as their count has bits, so that any two of
//    them differ in some pass;
//  - reading: it reads an archive written by the program's own ArchiveWriter
//    through the layouts, the library doing its own bookkeeping.
// An object given values, written by the program, read back here and written
// again by the program gives the same bytes only when the program writes
// every field in the place the layout gives it: two fields swapped come back
// swapped, a field left out or added leaves the reading short or long.
#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/core/demangle.hpp>
#include <boost/serialization/access.hpp>
#include <boost/serialization/array.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/deque.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/singleton.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <deque>
#include <istream>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/ArchiveReader.h"
#include "framework/graphics/ParticleArchive.h"
#include "framework/gui/widgets/WidgetArchive.h"
#include "framework/lua/CLua.h"
#include "framework/lua/CLuaRefSerializator.h"

namespace archivelayout {

class LayoutArchive
    : public boost::archive::binary_iarchive_impl<LayoutArchive, std::istream::char_type, std::istream::traits_type> {
    using Impl = boost::archive::binary_iarchive_impl<LayoutArchive, std::istream::char_type, std::istream::traits_type>;

public:
    // Reading `in` (an archive with its header).
    explicit LayoutArchive(std::istream& in);
    // Giving values; `machine` is the Lua machine that references are given.
    explicit LayoutArchive(wv::lua::CLua* machine);

    // Giving: truth values and enumerations get bit `pass` of their count.
    void GivePass(int pass) { mPass = pass; }
    // How many truth values and enumerations were given values.
    int SmallFieldsGiven() const { return mSmall; }

    // One field of a layout.
    template <class T>
    LayoutArchive& Field(T& value) {
        if (mGiving)
            Give(value);
        else
            *this >> value;
        return *this;
    }
    // A fixed array kept in a std::array, in the library's form for a plain array.
    template <class T, std::size_t N>
    LayoutArchive& Field(std::array<T, N>& elements) {
        return Field(*static_cast<T(*)[N]>(static_cast<void*>(elements.data())));
    }
    // The base class's own layout at this point.
    template <class B, class Derived>
    LayoutArchive& Base(Derived& object) {
        if (mGiving)
            boost::serialization::serialize_adl(*this, static_cast<B&>(object), 0u);
        else
            *this >> boost::serialization::base_object<B>(object);
        return *this;
    }
    // A reference to a Lua machine: the machine's id.
    LayoutArchive& Machine(wv::lua::CLua*& machine);
    bool Giving() const { return mGiving; }

private:
    friend class boost::archive::detail::interface_iarchive<LayoutArchive>;
    friend class boost::archive::basic_binary_iarchive<LayoutArchive>;
    friend class boost::archive::basic_binary_iprimitive<LayoutArchive, std::istream::char_type,
                                                         std::istream::traits_type>;
    friend class boost::archive::load_access;

    int Next() { return mNext++; }
    int NextSmall() { return (mSmall++ >> mPass) & 1; }

    void Give(bool& value) { value = NextSmall() != 0; }
    void Give(std::string& value) { value = "t" + std::to_string(Next()); }
    template <class T>
    void Give(T& value) {
        if constexpr (std::is_enum_v<T>) {
            value = static_cast<T>(NextSmall());  // 0 and 1 are values of every enumeration here
        } else if constexpr (std::is_floating_point_v<T>) {
            value = static_cast<T>(Next()) + T(0.5);
        } else if constexpr (std::is_arithmetic_v<T>) {
            value = static_cast<T>(Next());
        } else if constexpr (std::is_pointer_v<T>) {
            // Links to other objects (a parent, an owner) are the tree's business.
        } else if constexpr (std::is_array_v<T>) {
            for (auto& element : value) Give(element);
        } else {
            ++mDepth;
            boost::serialization::serialize_adl(*this, value, 0u);
            --mDepth;
        }
    }
    template <class T>
    void Give(std::shared_ptr<T>& pointer) {
        if constexpr (!std::is_abstract_v<T>) {
            if (pointer || mDepth > 0) return;
            pointer = Make<T>();
            Give(*pointer);
        }
    }
    // An empty collection of the object itself gets one element.
    template <class Collection>
    void GiveOne(Collection& collection) {
        if (!collection.empty() || mDepth > 0) return;
        typename Collection::value_type element{};
        Give(element);
        collection.insert(collection.end(), element);
    }
    template <class T>
    void Give(std::vector<T>& v) { GiveOne(v); }
    template <class T>
    void Give(std::list<T>& l) { GiveOne(l); }
    template <class T>
    void Give(std::deque<T>& d) { GiveOne(d); }
    template <class T>
    void Give(std::set<T>& s) { GiveOne(s); }
    template <class K, class V>
    void Give(std::map<K, V>& m) {
        if (!m.empty() || mDepth > 0) return;
        K key{};
        V value{};
        Give(key);
        Give(value);
        m.emplace(key, value);
    }

public:
    // A new object of T made with its constructor without arguments (which
    // may be private: the library's access makes it).
    template <class T>
    static std::shared_ptr<T> Make() {
        T* object = static_cast<T*>(::operator new(sizeof(T)));
        boost::serialization::access::construct(object);
        return std::shared_ptr<T>(object);
    }
    // Makes the library able to read objects of T through pointers of a base
    // class, by T's export name.
    template <class T>
    static void ReadThroughPointers() {
        boost::serialization::singleton<
            boost::archive::detail::pointer_iserializer<LayoutArchive, T>>::get_const_instance();
    }

private:
    bool mGiving = false;
    wv::lua::CLua* mMachine = nullptr;
    int mNext = 1;
    int mSmall = 0;
    int mPass = 0;
    int mDepth = 0;
};

}  // namespace archivelayout

// The archive's map of classes is made once, in ArchiveLayout.cpp (see the
// maps of engine/base/ArchiveReader.h).
extern template class boost::archive::detail::archive_serializer_map<archivelayout::LayoutArchive>;

BOOST_SERIALIZATION_REGISTER_ARCHIVE(archivelayout::LayoutArchive)
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(archivelayout::LayoutArchive)

// A layout: the body lists the fields of `t`, of class Class, in their order.
#define ARCHIVE_LAYOUT(Class)                                                                      \
    template <>                                                                                    \
    inline void boost::serialization::access::serialize<archivelayout::LayoutArchive, Class>(      \
        archivelayout::LayoutArchive & ar, Class & t, const unsigned int)

// ---- value types (free functions, as the program's own are)

namespace Brisk {
// Alpha first.
inline void serialize(archivelayout::LayoutArchive& ar, Color& c, unsigned) {
    ar.Field(c.alpha).Field(c.red).Field(c.green).Field(c.blue);
}
template <typename T>
void serialize(archivelayout::LayoutArchive& ar, TRect<T>& r, unsigned) {
    ar.Field(r.x).Field(r.y).Field(r.width).Field(r.height);
}
inline void serialize(archivelayout::LayoutArchive& ar, BriskVector2& v, unsigned) { ar.Field(v.x).Field(v.y); }
}  // namespace Brisk

namespace wv {
namespace gui {
inline void serialize(archivelayout::LayoutArchive& ar, CIntVector& v, unsigned) { ar.Field(v.x).Field(v.y); }
// Left, top, right, bottom.
template <typename T>
void serialize(archivelayout::LayoutArchive& ar, TInsets<T>& i, unsigned) {
    ar.Field(i.left).Field(i.top).Field(i.right).Field(i.bottom);
}
inline void serialize(archivelayout::LayoutArchive& ar, CLuaWindow::CHandler& h, unsigned) {
    ar.Field(h.widgetId).Field(h.function);
}
}  // namespace gui
}  // namespace wv

// ---- pictures, fonts, texts

ARCHIVE_LAYOUT(wv::gui::CLocalString) { ar.Field(t.source_); }
ARCHIVE_LAYOUT(wv::gui::CFont) { ar.Field(t.id); }
ARCHIVE_LAYOUT(wv::gui::CImage) {
    ar.Field(t.id).Field(t.size).Field(t.sourceRect).Field(t.time).Field(t.flags).Field(t.center).Field(t.angle);
    ar.Field(t.scale).Field(t.color).Field(t.playCount);
}

// ---- widgets

ARCHIVE_LAYOUT(wv::gui::CBaseWidget) {
    Brisk::FRect rect = t.GetRect();
    ar.Field(t.id).Field(t.layer).Field(t.parent).Field(rect);
    ar.Field(t.disabled).Field(t.visible).Field(t.modal).Field(t.clip);
    t.x = rect.x, t.y = rect.y, t.width = rect.width, t.height = rect.height;
}
ARCHIVE_LAYOUT(wv::gui::CWidgetComposition) {
    ar.Base<wv::gui::CBaseWidget>(t).Field(t.children).Field(t.pendingRemoval).Field(t.resortNeeded);
}
ARCHIVE_LAYOUT(wv::gui::CBriskWidgetAgent) { ar.Base<wv::gui::CWidgetComposition>(t).Field(t.pauseCounter); }
ARCHIVE_LAYOUT(wv::gui::CImageWidget) { ar.Base<wv::gui::CBaseWidget>(t).Field(t.image); }
ARCHIVE_LAYOUT(wv::gui::CLabelWidget) {
    ar.Base<wv::gui::CBaseWidget>(t).Field(t.text).Field(t.lines).Field(t.color).Field(t.flags).Field(t.font);
    ar.Field(t.justification);
}
ARCHIVE_LAYOUT(wv::gui::CCheckboxWidget::CCheckboxLabel) {
    ar.Base<wv::gui::CLabelWidget>(t).Field(t.owner).Field(t.pointerOver);
}
ARCHIVE_LAYOUT(wv::gui::CButtonWidget) {
    ar.Base<wv::gui::CWidgetComposition>(t).Field(t.label).Field(t.images).Field(t.state).Field(t.mouseOver);
    ar.Field(t.handCursor).Field(t.insets).Field(t.labelColors);
}
ARCHIVE_LAYOUT(wv::gui::CHyperlinkWidget) {
    ar.Base<wv::gui::CWidgetComposition>(t).Field(t.colors).Field(t.label).Field(t.state).Field(t.justification);
    ar.Field(t.mouseOver);
}
ARCHIVE_LAYOUT(wv::gui::CEditWidget) {
    wv::gui::CIntVector textOffset(t.textX, t.textY);
    ar.Base<wv::gui::CWidgetComposition>(t).Field(t.text).Field(textOffset).Field(t.justification).Field(t.font);
    ar.Field(t.background).Field(t.active).Field(t.cursor).Field(t.blinkTime).Field(t.selectionStart);
    ar.Field(t.selectionEnd).Field(t.colors).Field(t.mouseOver).Field(t.maxChars).Field(t.insets);
    ar.Field(t.forceActive).Field(t.selecting);
    t.textX = textOffset.x, t.textY = textOffset.y;
}
// The caption comes before the base.
ARCHIVE_LAYOUT(wv::gui::CSliderWidget) {
    ar.Field(t.label).Base<wv::gui::CWidgetComposition>(t).Field(t.value).Field(t.labelDistance).Field(t.thumb);
    ar.Field(t.track).Field(t.insets);
}
ARCHIVE_LAYOUT(wv::gui::CSliderWidget::CThumbImage) {
    ar.Base<wv::gui::CImageWidget>(t).Field(t.dragging).Field(t.dragOffset).Field(t.pointerOver).Field(t.insets);
}
ARCHIVE_LAYOUT(wv::gui::CSliderWidget::CSliderImage) { ar.Base<wv::gui::CImageWidget>(t).Field(t.insets); }
ARCHIVE_LAYOUT(wv::gui::CScrollWidget) {
    ar.Base<wv::gui::CWidgetComposition>(t).Field(t.thumb).Field(t.topButton).Field(t.bottomButton).Field(t.back);
    ar.Field(t.dragOffset).Field(t.value).Field(t.maximum).Field(t.pageSize);
}
ARCHIVE_LAYOUT(wv::gui::CListWidget) {
    ar.Base<wv::gui::CWidgetComposition>(t).Field(t.scroll).Field(t.back).Field(t.font).Field(t.lines);
    ar.Field(t.colors).Field(t.insets).Field(t.hoveredFlag).Field(t.justification).Field(t.selected);
    ar.Field(t.hovered).Field(t.offset);
}
ARCHIVE_LAYOUT(wv::gui::CCheckboxWidget) {
    ar.Base<wv::gui::CWidgetComposition>(t).Field(t.checked).Field(t.images).Field(t.label);
    ar.Field(t.labelPosition).Field(t.labelDistance).Field(t.pointerOver);
}
ARCHIVE_LAYOUT(wv::gui::CBaseWindow) {
    wv::gui::CIntVector anchor(t.dragAnchorX, t.dragAnchorY);
    ar.Base<wv::gui::CWidgetComposition>(t).Field(t.backImage).Field(t.dragging).Field(anchor).Field(t.moveable);
    ar.Field(t.result);
    t.dragAnchorX = anchor.x, t.dragAnchorY = anchor.y;
}
ARCHIVE_LAYOUT(wv::gui::CLuaWindow) {
    ar.Base<wv::gui::CBaseWindow>(t).Machine(t.machine).Field(t.updateHandler).Field(t.genericHandler);
    ar.Field(t.handlers).Field(t.keyHandler);
}
ARCHIVE_LAYOUT(wv::gui::CFlashWidget) { ar.Base<wv::gui::CBaseWidget>(t).Field(t.movieName); }
ARCHIVE_LAYOUT(wv::gui::CFlashHintWidget) {
    ar.Base<wv::gui::CLuaWindow>(t).Field(t.flash).Field(t.insets).Field(t.pointTo).Field(t.upArrow);
    ar.Field(t.downArrow).Field(t.arrowOffset);
}
ARCHIVE_LAYOUT(wv::gui::CParticleWidget) { ar.Base<wv::gui::CBaseWidget>(t).Field(t.nodes); }

// ---- particles

namespace archivelayout {
// A particle's machine reference, by the machine's id.
inline void MachineRef(LayoutArchive& ar, wv::graphics::CLuaMachineRef& reference) {
    wv::lua::CLua* machine = reference.Get();
    ar.Machine(machine);
    reference = wv::graphics::CLuaMachineRef(machine);
}
}  // namespace archivelayout

ARCHIVE_LAYOUT(wv::graphics::CParticleNode) {
    ar.Field(t.actions).Field(t.children).Field(t.state).Field(t.lifetime).Field(t.lifeCounter).Field(t.angle);
    ar.Field(t.speed).Field(t.acceleration).Field(t.size).Field(t.scale).Field(t.position).Field(t.prevPosition);
    ar.Field(t.startPosition).Field(t.color).Field(t.image).Field(t.eternal).Field(t.parentLink).Field(t.emitter);
    ar.Field(t.drawMode);
}
ARCHIVE_LAYOUT(wv::graphics::CTextParticleNode) {
    ar.Base<wv::graphics::CParticleNode>(t).Field(t.text).Field(t.fontId);
}
ARCHIVE_LAYOUT(wv::graphics::CShapeParticleNode) {
    ar.Base<wv::graphics::CParticleNode>(t).Field(t.shapeId).Field(t.shapeColor);
}
ARCHIVE_LAYOUT(wv::graphics::CParticleEmitter) { ar.Field(t.active); }
ARCHIVE_LAYOUT(wv::graphics::CLuaEmitter) {
    ar.Base<wv::graphics::CParticleEmitter>(t);
    archivelayout::MachineRef(ar, t.machine);
    ar.Field(t.function).Field(t.interval).Field(t.time);
}
ARCHIVE_LAYOUT(wv::graphics::CLuaParamStringEmitter) {
    ar.Base<wv::graphics::CParticleEmitter>(t);
    archivelayout::MachineRef(ar, t.machine);
    ar.Field(t.function).Field(t.parameter).Field(t.interval).Field(t.time);
}
ARCHIVE_LAYOUT(wv::graphics::CParticleAction) {
    ar.Field(t.time).Field(t.start).Field(t.end).Field(t.mode).Field(t.spare).Field(t.fired);
}
ARCHIVE_LAYOUT(wv::graphics::CMoveAction) { ar.Base<wv::graphics::CParticleAction>(t); }
ARCHIVE_LAYOUT(wv::graphics::CDieOnChildDiesAction) { ar.Base<wv::graphics::CParticleAction>(t); }
ARCHIVE_LAYOUT(wv::graphics::CLineMoveAction) { ar.Base<wv::graphics::CParticleAction>(t).Field(t.from).Field(t.to); }
ARCHIVE_LAYOUT(wv::graphics::CChangeSizeAction) {
    ar.Base<wv::graphics::CParticleAction>(t).Field(t.from).Field(t.to);
}
ARCHIVE_LAYOUT(wv::graphics::CRotateAction) { ar.Base<wv::graphics::CParticleAction>(t).Field(t.speed); }
ARCHIVE_LAYOUT(wv::graphics::CMaskMoveAction) { ar.Base<wv::graphics::CParticleAction>(t).Field(t.shapeId); }
ARCHIVE_LAYOUT(wv::graphics::CFadeAction) {
    ar.Base<wv::graphics::CParticleAction>(t).Field(t.from).Field(t.to).Field(t.finished);
}
ARCHIVE_LAYOUT(wv::graphics::CCycleFadeAction) {
    ar.Base<wv::graphics::CParticleAction>(t).Field(t.edge).Field(t.middle);
}
ARCHIVE_LAYOUT(wv::graphics::CScaleAction) { ar.Base<wv::graphics::CParticleAction>(t).Field(t.from).Field(t.to); }
ARCHIVE_LAYOUT(wv::graphics::CColorAction) {
    ar.Base<wv::graphics::CParticleAction>(t).Field(t.cycle).Field(t.from).Field(t.to);
}
ARCHIVE_LAYOUT(wv::graphics::CBezierMoveAction) {
    ar.Base<wv::graphics::CParticleAction>(t).Field(t.p0).Field(t.p1).Field(t.p2).Field(t.p3);
}
ARCHIVE_LAYOUT(wv::graphics::CShapeAmuletMoveAction) {
    ar.Base<wv::graphics::CParticleAction>(t).Field(t.p0).Field(t.p1).Field(t.p2).Field(t.p3);
}
ARCHIVE_LAYOUT(wv::graphics::CSpiralMoveAction) {
    ar.Base<wv::graphics::CParticleAction>(t).Field(t.p0).Field(t.p1).Field(t.angle).Field(t.inward).Field(t.speed);
}
ARCHIVE_LAYOUT(wv::graphics::CLuaAction) {
    ar.Base<wv::graphics::CParticleAction>(t);
    archivelayout::MachineRef(ar, t.machine);
    ar.Field(t.function);
}
ARCHIVE_LAYOUT(wv::graphics::CLuaStringAction) {
    ar.Base<wv::graphics::CParticleAction>(t);
    archivelayout::MachineRef(ar, t.machine);
    ar.Field(t.code);
}

namespace archivelayout {

// The offset of the first byte where `a` and `b` differ (their common length
// when one is a prefix of the other).
size_t FirstDifference(const std::string& a, const std::string& b);
// Up to 12 bytes of `bytes` from `at`, in hexadecimal.
std::string Hex(const std::string& bytes, size_t at);

// One pass of ExpectLayout; `smallFields` gets the count of truth values
// and enumerations given.
template <class Static, class T>
void ExpectLayoutPass(wv::lua::CLua* machine, int pass, int& smallFields) {
    SCOPED_TRACE(boost::core::demangle(typeid(T).name()) + ", pass " + std::to_string(pass));
    const std::shared_ptr<T> object = LayoutArchive::Make<T>();
    {
        LayoutArchive giver(machine);
        giver.GivePass(pass);
        boost::serialization::serialize_adl(giver, *object, 0u);
        smallFields = giver.SmallFieldsGiven();
    }
    auto write = [](const std::shared_ptr<T>& o) {
        if constexpr (std::is_void_v<Static>)
            return Brisk::WriteArchive(*o);
        else
            return Brisk::WriteArchive(std::shared_ptr<Static>(o));
    };
    const std::string bytes = write(object);
    LayoutArchive::ReadThroughPointers<T>();
    std::istringstream in(bytes);
    std::shared_ptr<T> read;
    try {
        LayoutArchive reader(in);
        if constexpr (std::is_void_v<Static>) {
            read = LayoutArchive::Make<T>();
            reader >> *read;
        } else {
            std::shared_ptr<Static> base;
            reader >> base;
            read = std::dynamic_pointer_cast<T>(base);
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the layout reads past the bytes written: " << e.what();
        return;
    }
    ASSERT_NE(read, nullptr) << "read back as another class";
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "bytes left after the layout: " << bytes.size() - in.tellg();
    const std::string again = write(read);
    const size_t at = FirstDifference(again, bytes);
    EXPECT_TRUE(again == bytes) << "a field read back in its place in the layout is written elsewhere: from byte "
                                << at << " of " << bytes.size() << ", written " << Hex(bytes, at)
                                << ", read back and written again " << Hex(again, at);
}

// Holds the program's writing of an object of class T to its layout: gives
// it a value in every field, writes it as the program does (through a
// pointer of class Static, or in place when Static is void), reads that back
// here through the layouts and writes the object read again. The test fails
// unless the reading ends where the bytes do and the second writing gives
// the same bytes; it runs once a pass (see LayoutArchive). `machine` is the
// Lua machine that references are given.
template <class Static, class T>
void ExpectLayout(wv::lua::CLua* machine) {
    int smallFields = 0;
    for (int pass = 0; pass == 0 || (1 << pass) < smallFields; ++pass)
        ExpectLayoutPass<Static, T>(machine, pass, smallFields);
}

}  // namespace archivelayout
