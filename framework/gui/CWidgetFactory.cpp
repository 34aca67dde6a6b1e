/*
 * Keeps a map from keyword to creator in a process-wide Loki singleton and builds widgets by
 * looking up a template element's name in it.
 */
#include "framework/gui/CWidgetFactory.h"

#include <loki/Singleton.h>
#include <stdexcept>

#include "framework/gui/CBaseWidget.h"

namespace wv {
namespace gui {

CWidgetFactory& CWidgetFactory::Instance() { return Loki::SingletonHolder<CWidgetFactory>::Instance(); }

void CWidgetFactory::RegisterCreator(WidgetCreator creator, const std::string& keyword) {
    // The duplicate check comes before the null check, so a null creator on a taken keyword still
    // throws, while one on a free keyword leaves that keyword free.
    if (creators.count(keyword)) {
        throw std::runtime_error("Trying to register creator on keyword \"" + keyword + "\" twice!");
    }
    if (creator) creators.emplace(keyword, creator);
}

std::shared_ptr<CBaseWidget> CWidgetFactory::CreateWidget(const CLoader::CTemplate* element) const {
    if (!element) return nullptr;
    auto it = creators.find(element->Name());
    if (it == creators.end()) return nullptr;
    return it->second(element);
}

std::vector<std::string> CWidgetFactory::GetKeywords() const {
    std::vector<std::string> keywords;
    for (const auto& entry : creators) keywords.push_back(entry.first);
    return keywords;
}

void RegisterWidgetCreator(WidgetCreator creator, const char* keyword) {
    // A null keyword is registered as the empty string.
    CWidgetFactory::Instance().RegisterCreator(creator, keyword ? keyword : "");
}

}  // namespace gui
}  // namespace wv
