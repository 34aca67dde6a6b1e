#include "framework/data/CLocalString.h"

#include "framework/data/CStringTable.h"

namespace wv {
namespace gui {

CLocalString::CLocalString() { CStringTable::Instance().Register(this); }

CLocalString::CLocalString(const std::string& source) : CLocalString() { Set(source); }

CLocalString::CLocalString(const CLocalString& other)
    : source_(other.source_), text_(other.text_), changed_(other.changed_) {
    CStringTable::Instance().Register(this);
}

CLocalString& CLocalString::operator=(const CLocalString& other) {
    source_ = other.source_;
    text_ = other.text_;
    changed_ = other.changed_;
    return *this;
}

CLocalString::~CLocalString() {
    // A text that outlives the table at exit leaves it alone: asking for the
    // table would make it anew, read the strings file and perhaps show a box.
    if (CStringTable::Exists()) CStringTable::Instance().Unregister(this);
}

void CLocalString::Set(const std::string& source) {
    source_ = source;
    Update();
}

void CLocalString::Update() { text_ = CStringTable::Instance().FormatByStringsID(source_); }

void CLocalString::OnStringsReloaded() {
    changed_ = true;
    Update();
}

}  // namespace gui
}  // namespace wv
