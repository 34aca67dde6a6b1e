#pragma once
// Turns template elements into widgets: the element's name is a keyword, and
// the factory holds one creator per keyword. The process-wide factory is
// created on first use and destroyed at exit; using it afterwards throws
// std::logic_error "Dead Reference Detected".
//
// Keywords are registered explicitly at start-up (the framework widgets'
// RegisterStandardWidgetCreators, then the game's keyword table the same
// way), never through static objects, so no registration can be dropped by
// the linker.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/CLoader.h"

namespace wv {
namespace gui {

class CBaseWidget;

// Makes a new widget from a template element.
using WidgetCreator = std::shared_ptr<CBaseWidget> (*)(const CLoader::CTemplate* element);

// The creator of a widget class with a from-template constructor.
template <typename Widget>
std::shared_ptr<CBaseWidget> CreateWidgetFromTemplate(const CLoader::CTemplate* element) {
    return std::make_shared<Widget>(element);
}

class CWidgetFactory {
public:
    CWidgetFactory() = default;
    CWidgetFactory(const CWidgetFactory&) = delete;
    CWidgetFactory& operator=(const CWidgetFactory&) = delete;

    // The process-wide factory.
    static CWidgetFactory& Instance();

    // Enters the keyword's creator (a null creator is ignored). A keyword that
    // is already registered throws std::runtime_error
    // "Trying to register creator on keyword "<keyword>" twice!" and keeps
    // its first creator.
    void RegisterCreator(WidgetCreator creator, const std::string& keyword);
    // The widget for the element; empty for a null element or a name without a
    // creator. What a creator throws passes through.
    std::shared_ptr<CBaseWidget> CreateWidget(const CLoader::CTemplate* element) const;

    bool HasCreator(const std::string& keyword) const { return creators.count(keyword) != 0; }
    // The registered keywords in byte order.
    std::vector<std::string> GetKeywords() const;

private:
    std::map<std::string, WidgetCreator> creators;
};

// Registers a keyword with the process-wide factory.
void RegisterWidgetCreator(WidgetCreator creator, const char* keyword);

}  // namespace gui
}  // namespace wv
