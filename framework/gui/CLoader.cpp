#include "framework/gui/CLoader.h"

#include "framework/gui/CTemplateTarget.h"
#include "platform/AsciiText.h"
#include "platform/DataPath.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>

namespace wv {
namespace gui {
namespace {

// Template names and keys are lower-cased byte-wise: only 'A' to 'Z' change.
std::string LowerAZ(const char* text) { return platform::AsciiLower(text ? text : ""); }

const char kInheritKey[] = "inherite";

}  // namespace

// ---------------------------------------------------------------- CTemplate

const CLoader::CTemplate* CLoader::CTemplate::GetInherited() const {
    if (!loader_) return nullptr;
    auto it = attributes_.find(kInheritKey);
    return it == attributes_.end() ? nullptr : loader_->GetTemplate(it->second);
}

bool CLoader::CTemplate::FindAttribute(const std::string& key, std::string& value) const {
    // Loading refuses inheritance that goes round in a circle, so the chain ends.
    for (const CTemplate* t = this; t; t = t->GetInherited()) {
        auto it = t->attributes_.find(key);
        if (it != t->attributes_.end()) {
            value = it->second;
            return true;
        }
    }
    return false;
}

void CLoader::CTemplate::RegisterWidget(CTemplateTarget* widget) const {
    if (loader_ && loader_->trackFileChanges_ && widget) loader_->Register(name_, widget);
}

bool CLoader::CTemplate::Equals(const CTemplate& other) const {
    const CTemplate* mine = GetInherited();
    const CTemplate* theirs = other.GetInherited();
    if ((mine == nullptr) != (theirs == nullptr)) return false;
    if (mine && !mine->Equals(*theirs)) return false;
    if (attributes_ != other.attributes_) return false;
    if (children_.size() != other.children_.size()) return false;
    for (size_t i = 0; i < children_.size(); ++i)
        if (!children_[i].Equals(other.children_[i])) return false;
    return true;
}

CLoader::CTemplate::CChildIterator::CChildIterator(const CTemplate* start) : current_(start) { SkipEmpty(); }

void CLoader::CTemplate::CChildIterator::SkipEmpty() {
    while (current_ && current_->children_.empty()) current_ = current_->GetInherited();
}

const CLoader::CTemplate* CLoader::CTemplate::CChildIterator::Get() const {
    return current_ ? &current_->children_[static_cast<size_t>(index_)] : nullptr;
}

void CLoader::CTemplate::CChildIterator::Next() {
    if (!current_) return;
    if (static_cast<size_t>(++index_) < current_->children_.size()) return;
    index_ = 0;
    current_ = current_->GetInherited();
    SkipEmpty();
}

// ------------------------------------------------------------------ CLoader

CLoader::CLoader(bool trackFileChanges)
    : registrations_(std::make_shared<detail::TemplateRegistrations>()), trackFileChanges_(trackFileChanges) {}

CLoader::~CLoader() = default;

const CLoader::CTemplate* CLoader::GetTemplate(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void CLoader::RebuildIndex() {
    byName_.clear();
    for (const CTemplate& t : templates_) byName_[t.name_] = &t;
}

CLoader::CTemplate CLoader::ParseElement(const void* node) {
    const auto* element = static_cast<const TiXmlElement*>(node);
    CTemplate t(LowerAZ(element->Value()), this);
    // Of two keys that differ only in case, the later one wins.
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        t.attributes_[LowerAZ(a->Name())] = a->Value();
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        t.children_.push_back(ParseElement(child));
    return t;
}

CLoader::ParsedFile CLoader::ParseFile(const std::string& path) {
    ParsedFile parsed{path, {}};
    TiXmlDocument doc;
    FILE* file = platform::OpenFile(path, "rb");
    bool ok = file && doc.LoadFile(file);
    if (file) std::fclose(file);
    if (!ok) throw std::runtime_error("Cannot load file: " + path);
    const TiXmlElement* root = doc.RootElement();
    if (!root) return parsed;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        CTemplate t = ParseElement(e);
        parsed.templates.remove_if([&](const CTemplate& earlier) { return earlier.name_ == t.name_; });
        parsed.templates.push_back(std::move(t));
    }
    return parsed;
}

namespace {

// Names that `t` or any element below it inherits from.
void CollectInherited(const CLoader::CTemplate& t, std::set<std::string>& names) {
    auto it = t.GetAttributes().find(kInheritKey);
    if (it != t.GetAttributes().end()) names.insert(it->second);
    for (const auto& child : t.GetChildren()) CollectInherited(child, names);
}

}  // namespace

void CLoader::CheckInheritance(const std::vector<ParsedFile>& files) const {
    // The templates by name as they would be after the files are added.
    std::map<std::string, const CTemplate*> view;
    for (const CTemplate& t : templates_) view[t.name_] = &t;
    for (const ParsedFile& f : files)
        for (const CTemplate& t : f.templates) view[t.name_] = &t;

    // Template A depends on B when A or an element below it inherits from B.
    // Building A then builds B; a circle of such dependencies never ends (an
    // attribute lookup or child walk that goes round, or a widget that
    // contains itself), so it is refused.
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& [name, t] : view) {
        std::set<std::string> names;
        CollectInherited(*t, names);
        for (const std::string& n : names)
            if (view.count(n)) edges[name].insert(n);
    }
    enum class Mark { None, Active, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> chain;
    std::string circle;
    std::function<bool(const std::string&)> visit = [&](const std::string& name) {
        Mark& mark = marks[name];
        if (mark == Mark::Done) return false;
        if (mark == Mark::Active) {
            auto from = std::find(chain.begin(), chain.end(), name);
            for (auto it = from; it != chain.end(); ++it) circle += *it + " -> ";
            circle += name;
            return true;
        }
        mark = Mark::Active;
        chain.push_back(name);
        for (const std::string& next : edges[name])
            if (visit(next)) return true;
        chain.pop_back();
        marks[name] = Mark::Done;
        return false;
    };
    for (const auto& entry : view) {
        if (!visit(entry.first)) continue;
        std::string paths;
        for (const ParsedFile& f : files) paths += (paths.empty() ? "" : ", ") + f.path;
        throw std::runtime_error("Template inheritance goes round in a circle (" + circle + ") in " + paths);
    }
}

void CLoader::Commit(std::vector<ParsedFile>& files) {
    CheckInheritance(files);
    for (ParsedFile& f : files) {
        while (!f.templates.empty()) {
            const std::string name = f.templates.front().name_;
            templates_.remove_if([&](const CTemplate& t) { return t.name_ == name; });
            templates_.splice(templates_.end(), f.templates, f.templates.begin());
        }
    }
    RebuildIndex();
}

void CLoader::LoadFile(const std::string& path) {
    std::vector<ParsedFile> files;
    files.push_back(ParseFile(path));
    Commit(files);
    if (trackFileChanges_) watcher_.AddFile(path);
}

void CLoader::UpdateFileChanges() {
    if (!trackFileChanges_ || !watcher_.HasChanges()) return;
    const std::vector<std::string> changed = watcher_.TakeChangedFiles();

    // The old versions, resolving their inheritance among themselves, so that
    // a change to an inherited template counts as a change.
    CLoader old(false);
    try {
        std::vector<ParsedFile> files;
        for (const std::string& path : changed) files.push_back(ParseFile(path));
        old.templates_ = templates_;
        for (CTemplate& t : old.templates_) SetLoader(t, &old);
        old.RebuildIndex();
        Commit(files);
    } catch (...) {
        watcher_.MarkChanged(changed);
        throw;
    }

    // Widgets registered while re-templating wait for the next reload; widgets
    // destroyed meanwhile have left the live registrations and are skipped.
    const auto registrations = registrations_->byName;
    for (const auto& [name, widgets] : registrations) {
        const CTemplate* now = GetTemplate(name);
        if (!now) continue;
        const CTemplate* before = old.GetTemplate(name);
        if (before && before->Equals(*now)) continue;
        for (CTemplateTarget* widget : widgets) {
            auto live = registrations_->byName.find(name);
            if (live == registrations_->byName.end() ||
                std::find(live->second.begin(), live->second.end(), widget) == live->second.end())
                continue;
            if (const CTemplate* current = GetTemplate(name)) widget->LoadFromTemplate(current);
        }
    }
}

void CLoader::Register(const std::string& name, CTemplateTarget* widget) {
    registrations_->byName[name].push_back(widget);
    for (const auto& weak : widget->registeredIn_)
        if (weak.lock() == registrations_) return;
    widget->registeredIn_.push_back(registrations_);
}

void CLoader::SetLoader(CTemplate& t, CLoader* loader) {
    t.loader_ = loader;
    for (CTemplate& child : t.children_) SetLoader(child, loader);
}

// ------------------------------------------------------------ CTemplateTarget

CTemplateTarget::~CTemplateTarget() {
    for (const auto& weak : registeredIn_) {
        auto registrations = weak.lock();
        if (!registrations) continue;
        for (auto it = registrations->byName.begin(); it != registrations->byName.end();) {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            it = list.empty() ? registrations->byName.erase(it) : std::next(it);
        }
    }
}

// ------------------------------------------------------------- adapters

std::string GetAttribute(const CLoader::CTemplate* t, const std::string& key) {
    std::string value;
    if (t) t->FindAttribute(key, value);
    return value;
}

bool IsAttribute(const CLoader::CTemplate* t, const std::string& key) {
    std::string value;
    return t && t->FindAttribute(key, value);
}

}  // namespace gui
}  // namespace wv
