// Archive layout of the framework's base widgets and value types.
// To add a field later: raise the class's version (BOOST_CLASS_VERSION in
// GuiArchive.h) to N and serialize the field only `if (version >= N)`,
// keeping its default for older files.
#include "framework/gui/GuiArchive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>

#include "engine/base/SavedGameBudget.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CFont.h"
#include "framework/gui/ResourceManagerAccess.h"

namespace wv {
namespace gui {

namespace {

// Kept by the reader among its helpers, so that it lives as long as the read.
struct ReadWidgetList {
    std::vector<CBaseWidget*> widgets;
};
char kReadWidgetListKey;

std::vector<CBaseWidget*>& ReadWidgets(Brisk::ArchiveReader& ar) {
    return ar.get_helper<ReadWidgetList>(&kReadWidgetListKey).widgets;
}

}  // namespace

const std::vector<CBaseWidget*>& WidgetsRead(Brisk::ArchiveReader& ar) { return ReadWidgets(ar); }

// An id the resource manager does not know (or no manager) gives no font.
template <class Archive>
void CFont::serialize(Archive& ar, unsigned /*version*/) {
    ar & id;
    if constexpr (Archive::is_loading::value) font = id.empty() || !g_ResourceManager ? nullptr : g_ResourceManager->GetFont(id);
}

// The picture is looked up again by id; the stored size and frame stay.
template <class Archive>
void CImage::serialize(Archive& ar, unsigned /*version*/) {
    ar & id & size & sourceRect & time & flags & center & angle & scale & color & playCount;
    if constexpr (Archive::is_loading::value) {
        using namespace Brisk::saved;
        RequireSide(float(size.x), "a picture's size is out of range");
        RequireSide(float(size.y), "a picture's size is out of range");
        RequireTime(time, "a picture's animation time is out of range");
        RequirePosition(center.x, "a picture's centre is out of range");
        RequirePosition(center.y, "a picture's centre is out of range");
        RequireMagnitude(angle, "a picture's angle is out of range");
        RequireScale(scale, "a picture's scale is out of range");
        RequireIndex(playCount, -kMaxAmount, kMaxAmount, "a picture's play count is out of range");
        image = id.empty() || !g_ResourceManager ? nullptr : g_ResourceManager->GetImage(id);
        // A picture is drawn at its size and scale, the way its angle and
        // tint say; without one it draws nothing. A holder that changes its
        // picture in play charges it itself.
        Budget& budget = BudgetOf(ar);
        if (image && !budget.HolderChargesDrawing())
            budget.ChargeDrawn(double(size.x) * scale, double(size.y) * scale, Budget::DrawingOf(angle != 0.0f, color));
    }
}

template <class Archive>
void CBaseWidget::serialize(Archive& ar, unsigned /*version*/) {
    Brisk::FRect rect = GetRect();
    if constexpr (Archive::is_loading::value) {
        ReadWidgets(ar).push_back(this);
        Brisk::saved::BudgetOf(ar).Charge(Brisk::saved::Budget::kWidgets, 1);
    }
    ar & id & layer & parent & rect & disabled & visible & modal & clip;
    x = rect.x;
    y = rect.y;
    width = rect.width;
    height = rect.height;
}

template <class Archive>
void CWidgetComposition::serialize(Archive& ar, unsigned /*version*/) {
    if constexpr (Archive::is_loading::value) {
        // A failed read lets the children go: a crafted file can make
        // compositions hold each other.
        ar.OnFailure([this] {
            ChildList().swap(children);
            std::set<WidgetPtr>().swap(pendingRemoval);
        });
    }
    ar & boost::serialization::base_object<CBaseWidget>(*this);
    {
        const Brisk::saved::Budget::ChildListScope lists = Brisk::saved::ChildListsOf(ar);
        ar & children & pendingRemoval;
    }
    ar & resortNeeded;
    if constexpr (Archive::is_loading::value) {
        for (const WidgetPtr& child : children) Brisk::RequireArchive(child != nullptr, "a composition holds no widget");
        for (const WidgetPtr& child : pendingRemoval)
            Brisk::RequireArchive(child != nullptr, "a composition removes no widget");
    }
}

template <class Archive>
void CBriskWidgetAgent::serialize(Archive& ar, unsigned /*version*/) {
    ar & boost::serialization::base_object<CWidgetComposition>(*this) & pauseCounter;
    if constexpr (Archive::is_loading::value)
        Brisk::saved::RequireIndex(pauseCounter, 0, Brisk::saved::kMaxCount, "the pause counter is out of range");
}

BRISK_ARCHIVE_MEMBER(CFont);
BRISK_ARCHIVE_MEMBER(CImage);
BRISK_ARCHIVE_MEMBER(CBaseWidget);
BRISK_ARCHIVE_MEMBER(CWidgetComposition);
BRISK_ARCHIVE_MEMBER(CBriskWidgetAgent);

}  // namespace gui
}  // namespace wv

BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CWidgetComposition)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CBriskWidgetAgent)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CImage)
