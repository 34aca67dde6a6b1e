// Archive layout of the framework widgets: the one file of this folder that
// says, for each class, which fields go into a saved game and in which order,
// and what the class does after reading them.
//
// A folder with archived classes follows the same pattern (the game's own
// classes too):
//  1. In the class header, include "engine/base/ArchiveAccess.h" and declare
//     in the private part
//         friend class boost::serialization::access;
//         template <class Archive>
//         void serialize(Archive& ar, unsigned version);
//     and keep a constructor without arguments that makes no children.
//  2. In the folder's archive header (like WidgetArchive.h), include the
//     archive header of the folder below and give every class that is
//     archived through a pointer its export name, and every archived class
//     its version:
//         BOOST_CLASS_EXPORT_KEY2(k7::CStripe, "k7::CStripe")
//         BOOST_CLASS_VERSION(k7::CStripe, 0)
//  3. In the folder's archive file (like this one), define serialize: the
//     base first through boost::serialization::base_object, then the fields;
//     steps after reading go under `if constexpr (Archive::is_loading::value)`; values
//     that would index or size something are checked with
//     Brisk::RequireArchive (or ArchiveIndex). Then BRISK_ARCHIVE_MEMBER(C)
//     for every class and BOOST_CLASS_EXPORT_IMPLEMENT(C) for every exported
//     one, at the end of the file.
//  4. Link the folder's library WHOLE_ARCHIVE and add the new export names
//     to the test that archives one object of every exported class.
// To add a field to an archived class later: raise its version in the
// folder's archive header to N and serialize the field only
// `if (version >= N)`, keeping its default for older files (which do not
// hold it); files of a newer version than the class's own are refused.
#include "framework/gui/widgets/WidgetArchive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>

#include "engine/base/SavedGameBudget.h"
#include "engine/services/FlashWidget.h"
#include "framework/lua/CLuaRefSerializator.h"

namespace wv {
namespace gui {

using boost::serialization::base_object;
using Brisk::RequireArchive;
using namespace Brisk::saved;

namespace {

template <class Archive>
void ArchiveJustification(Archive& ar, justification::Justification& value) {
    ar & value;
    if constexpr (Archive::is_loading::value)
        RequireIndex(value, justification::Left, justification::Right, "a justification is out of range");
}

}  // namespace

template <class Archive>
void serialize(Archive& ar, CLuaWindow::CHandler& handler, unsigned /*version*/) {
    ar & handler.widgetId & handler.function;
}

template <class Archive>
void CImageWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CBaseWidget>(*this) & image;
}

template <class Archive>
void CLabelWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CBaseWidget>(*this) & text & lines & color & flags & font;
    ArchiveJustification(ar, justification);
    if constexpr (Archive::is_loading::value) {
        RequireCount(lines.size(), "a label has too many lines");
        // Its lines are drawn at every frame: wrapped ones as they wrap at
        // the label's width, the others as held.
        Budget& budget = BudgetOf(ar);
        budget.Charge(Budget::kLines, lines.size());
        for (const std::string& line : lines) budget.ChargeText(line.size());
        UpdateShown();
        budget.Charge(Budget::kLines, WrappedLineCount());
    }
}

template <class Archive>
void CCheckboxWidget::CCheckboxLabel::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CLabelWidget>(*this) & owner & pointerOver;
}

template <class Archive>
void CButtonWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & label;
    ArchiveArray(ar, images);
    ArchiveIndex(ar, state, 0, state_count - 1, "a button state is out of range");
    ar & mouseOver & handCursor & insets;
    ArchiveArray(ar, labelColors);
}

template <class Archive>
void CHyperlinkWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & colors & label;
    ArchiveIndex(ar, state, normal, pressed, "a hyperlink state is out of range");
    ArchiveJustification(ar, justification);
    ar & mouseOver;
    if constexpr (Archive::is_loading::value)
        RequireArchive(colors.size() <= size_t(kMaxColorIndex) + 1, "a hyperlink has too many colours");
}

template <class Archive>
void CEditWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & text;
    CIntVector textOffset(textX, textY);
    ar & textOffset;
    ArchiveJustification(ar, justification);
    ar & font & background & active & cursor & blinkTime & selectionStart & selectionEnd & colors & mouseOver &
        maxChars & insets & forceActive & selecting;
    if constexpr (Archive::is_loading::value) {
        RequirePosition(float(textOffset.x), "an edit box's text is out of range");
        RequirePosition(float(textOffset.y), "an edit box's text is out of range");
        RequireTime(blinkTime, "an edit box's blink time is out of range");
        RequireIndex(maxChars, 0, kMaxCount, "an edit box's length is out of range");
        RequireCount(colors.size(), "an edit box has too many colours");
        BudgetOf(ar).ChargeText(text.size());
        textX = textOffset.x;
        textY = textOffset.y;
        // Positions past the text would index outside it.
        cursor = std::clamp(cursor, 0, Length());
        selectionStart = std::clamp(selectionStart, 0, Length());
        selectionEnd = std::clamp(selectionEnd, 0, Length());
    }
}

// The label comes before the base.
template <class Archive>
void CSliderWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & label & base_object<CWidgetComposition>(*this) & value & labelDistance & thumb & track & insets;
    if constexpr (Archive::is_loading::value) {
        RequireArchive(Within(value, 0.0f, 1.0f), "a slider's value is out of range");
        RequirePosition(float(labelDistance), "a slider's caption is too far");
    }
}

template <class Archive>
void CSliderWidget::CThumbImage::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CImageWidget>(*this) & dragging & dragOffset & pointerOver & insets;
    if constexpr (Archive::is_loading::value) RequirePosition(dragOffset, "a slider's thumb is out of range");
}

template <class Archive>
void CSliderWidget::CSliderImage::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CImageWidget>(*this) & insets;
}

template <class Archive>
void CScrollWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & thumb & topButton & bottomButton & back & dragOffset & value &
        maximum & pageSize;
    if constexpr (Archive::is_loading::value) {
        // What the scroll bar steps through: lines, at most the count of things.
        RequirePosition(dragOffset, "a scroll bar's thumb is out of range");
        RequireArchive(Within(maximum, 0.0f, float(kMaxCount)) && Within(pageSize, 0.0f, maximum) &&
                           Within(value, 0.0f, maximum),
                       "a scroll bar's value is out of range");
    }
}

template <class Archive>
void CListWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & scroll & back & font & lines & colors & insets & hoveredFlag;
    ArchiveJustification(ar, justification);
    ar & selected & hovered & offset;
    if constexpr (Archive::is_loading::value) {
        for (const auto& line : lines) RequireArchive(line != nullptr, "a list holds an empty line");
        RequireCount(lines.size(), "a list has too many lines");
        RequireCount(colors.size(), "a list has too many colours");
        const long long last = static_cast<long long>(lines.size()) - 1;
        RequireIndex(selected, -1, last, "a list's selected line is out of range");
        RequireIndex(hovered, -1, last, "a list's pointed line is out of range");
        RequirePosition(offset, "a list's scroll offset is out of range");
    }
}

template <class Archive>
void CCheckboxWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & checked;
    ArchiveArray(ar, images);
    ar & label;
    ArchiveIndex(ar, labelPosition, pos_left, pos_bottom, "a check box caption position is out of range");
    ar & labelDistance & pointerOver;
    if constexpr (Archive::is_loading::value)
        RequirePosition(float(labelDistance), "a check box's caption is too far");
}

template <class Archive>
void CBaseWindow::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & backImage & dragging;
    CIntVector anchor(dragAnchorX, dragAnchorY);
    ar & anchor & moveable & result;
    if constexpr (Archive::is_loading::value) {
        RequirePosition(float(anchor.x), "a window's drag point is out of range");
        RequirePosition(float(anchor.y), "a window's drag point is out of range");
    }
    dragAnchorX = anchor.x;
    dragAnchorY = anchor.y;
}

template <class Archive>
void CLuaWindow::serialize(Archive& ar, unsigned /*version*/) {
    lua::CLuaRefSerializator machineRef(machine);
    ar & base_object<CBaseWindow>(*this) & machineRef & updateHandler & genericHandler & handlers & keyHandler;
}

// Reading keeps the widget's own size and plays the movie again. The
// picture the movie is shown in has the widget's size and is drawn at each
// frame; the movie's stand-in picture is read from its file at the size the
// file's header gives, charged before the file is decoded (one too large to
// be decoded costs nothing).
template <class Archive>
void CFlashWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CBaseWidget>(*this) & movieName;
    if constexpr (Archive::is_loading::value) {
        Budget& budget = BudgetOf(ar);
        budget.ChargePictures(width, height);
        budget.ChargeDrawn(width, height);
        int standInWidth = 0, standInHeight = 0;
        if (Brisk::FlashWidget::StandInFileSize(movieName, standInWidth, standInHeight) &&
            Brisk::FlashWidget::StandInIsDecoded(standInWidth, standInHeight))
            budget.ChargePictures(standInWidth, standInHeight);
        Resize(width, height);
        PlayFlash(movieName, false);
    }
}

template <class Archive>
void CFlashHintWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CLuaWindow>(*this) & flash & insets & pointTo & upArrow & downArrow & arrowOffset;
    if constexpr (Archive::is_loading::value) {
        RequirePosition(arrowOffset, "a hint's arrow is out of range");
        RequirePosition(pointTo.x, "a hint points out of range");
        RequirePosition(pointTo.y, "a hint points out of range");
    }
}

BRISK_ARCHIVE_MEMBER(CImageWidget);
BRISK_ARCHIVE_MEMBER(CLabelWidget);
BRISK_ARCHIVE_MEMBER(CCheckboxWidget::CCheckboxLabel);
BRISK_ARCHIVE_MEMBER(CButtonWidget);
BRISK_ARCHIVE_MEMBER(CHyperlinkWidget);
BRISK_ARCHIVE_MEMBER(CEditWidget);
BRISK_ARCHIVE_MEMBER(CSliderWidget);
BRISK_ARCHIVE_MEMBER(CSliderWidget::CThumbImage);
BRISK_ARCHIVE_MEMBER(CSliderWidget::CSliderImage);
BRISK_ARCHIVE_MEMBER(CScrollWidget);
BRISK_ARCHIVE_MEMBER(CListWidget);
BRISK_ARCHIVE_MEMBER(CCheckboxWidget);
BRISK_ARCHIVE_MEMBER(CBaseWindow);
BRISK_ARCHIVE_MEMBER(CLuaWindow);
BRISK_ARCHIVE_MEMBER(CFlashWidget);
BRISK_ARCHIVE_MEMBER(CFlashHintWidget);

}  // namespace gui
}  // namespace wv

BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CLabelWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CImageWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CButtonWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CHyperlinkWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CBaseWindow)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CEditWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CLuaWindow)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CScrollWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CSliderWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CSliderWidget::CThumbImage)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CSliderWidget::CSliderImage)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CCheckboxWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CCheckboxWidget::CCheckboxLabel)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CListWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CFlashHintWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(wv::gui::CFlashWidget)
