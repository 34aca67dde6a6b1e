#pragma once
#include "framework/gui/CLoader.h"

#include <memory>
#include <vector>

namespace wv {
namespace gui {

// Something built from a template that a loader can build again when the
// template's file changes: the framework's widgets derive from it (their
// LoadFromTemplate reads the template's keys). A target leaves every loader's
// registrations when it is destroyed, so a reload never reaches a destroyed
// widget.
class CTemplateTarget {
public:
    virtual ~CTemplateTarget();
    virtual void LoadFromTemplate(const CLoader::CTemplate* t) = 0;

protected:
    CTemplateTarget() = default;
    // A copy is a new object: it is registered nowhere.
    CTemplateTarget(const CTemplateTarget&) {}
    CTemplateTarget& operator=(const CTemplateTarget&) { return *this; }

private:
    friend class CLoader;
    std::vector<std::weak_ptr<detail::TemplateRegistrations>> mRegisteredIn;
};

}  // namespace gui
}  // namespace wv
