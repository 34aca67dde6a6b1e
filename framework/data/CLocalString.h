#pragma once
#include <string>

#include "engine/base/ArchiveAccess.h"

namespace wv {
namespace gui {

// A text that may refer to strings of the string table ("$12"), kept with its
// expansion. Every localized text is registered with the process-wide string
// table for its whole life (copies too), so that a reload of the strings file
// expands it anew and marks it changed; its owner clears the mark once it has
// laid the new text out.
class CLocalString {
public:
    CLocalString();
    explicit CLocalString(const std::string& source);
    CLocalString(const CLocalString& other);
    CLocalString& operator=(const CLocalString& other);
    ~CLocalString();

    // Stores the source and expands it; the changed mark stays as it is.
    void Set(const std::string& source);
    // Expands the source again.
    void Update();
    // After a reload: marks the text changed and expands it again.
    void OnStringsReloaded();

    const std::string& GetSource() const { return source_; }
    const std::string& GetText() const { return text_; }
    bool IsChanged() const { return changed_; }
    void SetChanged(bool changed) { changed_ = changed; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::string source_;
    std::string text_;
    bool changed_ = false;
};

}  // namespace gui
}  // namespace wv
