#include "framework/gui/CLoader.h"

#include "framework/gui/CTemplateTarget.h"
#include "platform/AsciiText.h"
#include "platform/DataPath.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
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

bool StartsAt(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The deepest nesting of elements in an XML text, counted the way TinyXML
// builds its tree (which it does recursively, one level of the stack per
// level of elements): an element sits one level below the one open, a start
// tag opens that level unless it ends with "/>", an end tag closes one; comments, CDATA, declarations and instructions
// nest nothing, and quoted attribute values are passed over. Counting stops
// once it passes `limit`.
size_t ElementNesting(const std::string& text, size_t limit) {
    // Markup that nests nothing, passed over to its end; an end tag closes a level.
    static const struct {
        const char* start;
        const char* end;
    } kPassed[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<!", ">"}, {"<?", ">"}, {"</", ">"}};
    size_t depth = 0;
    size_t deepest = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        const auto* passed = std::find_if(std::begin(kPassed), std::end(kPassed),
                                          [&](const auto& p) { return StartsAt(text, at, p.start); });
        if (passed != std::end(kPassed)) {
            if (passed->start[1] == '/' && depth > 0) --depth;
            at = text.find(passed->end, at + std::char_traits<char>::length(passed->start));
            if (at == std::string::npos) break;
            at += std::char_traits<char>::length(passed->end);
            continue;
        }
        // An element begins with a letter, '_' or any byte above ASCII;
        // anything else after '<' is read to the next '>' as a whole.
        const auto first = static_cast<unsigned char>(at + 1 < text.size() ? text[at + 1] : 0);
        const bool element = std::isalpha(first) || first == '_' || first >= 127;
        char quote = 0;
        size_t end = at + 1;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (element && (c == '"' || c == '\'')) {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= text.size()) break;
        if (element) {
            deepest = std::max(deepest, depth + 1);
            if (deepest > limit) break;
            if (text[end - 1] != '/') ++depth;
        }
        at = end + 1;
    }
    return deepest;
}

}  // namespace

// ---------------------------------------------------------------- CTemplate

const CLoader::CTemplate* CLoader::CTemplate::GetInherited() const {
    if (!mLoader) return nullptr;
    auto it = mAttributes.find(kInheritKey);
    return it == mAttributes.end() ? nullptr : mLoader->GetTemplate(it->second);
}

bool CLoader::CTemplate::FindAttribute(const std::string& key, std::string& value) const {
    // Loading refuses inheritance that goes round in a circle, so the chain ends.
    for (const CTemplate* t = this; t; t = t->GetInherited()) {
        auto it = t->mAttributes.find(key);
        if (it != t->mAttributes.end()) {
            value = it->second;
            return true;
        }
    }
    return false;
}

void CLoader::CTemplate::RegisterWidget(CTemplateTarget* widget) const {
    if (mLoader && mLoader->mTrackFileChanges && widget) mLoader->Register(mName, widget);
}

bool CLoader::CTemplate::Equals(const CTemplate& other) const {
    const CTemplate* mine = GetInherited();
    const CTemplate* theirs = other.GetInherited();
    if ((mine == nullptr) != (theirs == nullptr)) return false;
    if (mine && !mine->Equals(*theirs)) return false;
    if (mAttributes != other.mAttributes) return false;
    if (mChildren.size() != other.mChildren.size()) return false;
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (!mChildren[i].Equals(other.mChildren[i])) return false;
    return true;
}

CLoader::CTemplate::CChildIterator::CChildIterator(const CTemplate* start) : mCurrent(start) { SkipEmpty(); }

void CLoader::CTemplate::CChildIterator::SkipEmpty() {
    while (mCurrent && mCurrent->mChildren.empty()) mCurrent = mCurrent->GetInherited();
}

const CLoader::CTemplate* CLoader::CTemplate::CChildIterator::Get() const {
    return mCurrent ? &mCurrent->mChildren[static_cast<size_t>(mIndex)] : nullptr;
}

void CLoader::CTemplate::CChildIterator::Next() {
    if (!mCurrent) return;
    if (static_cast<size_t>(++mIndex) < mCurrent->mChildren.size()) return;
    mIndex = 0;
    mCurrent = mCurrent->GetInherited();
    SkipEmpty();
}

// ------------------------------------------------------------------ CLoader

CLoader::CLoader(bool trackFileChanges)
    : mRegistrations(std::make_shared<detail::TemplateRegistrations>()), mTrackFileChanges(trackFileChanges) {}

CLoader::~CLoader() = default;

const CLoader::CTemplate* CLoader::GetTemplate(const std::string& name) const {
    auto it = mByName.find(name);
    return it == mByName.end() ? nullptr : it->second;
}

void CLoader::RebuildIndex() {
    mByName.clear();
    for (const CTemplate& t : mTemplates) mByName[t.mName] = &t;
}

CLoader::CTemplate CLoader::ParseElement(const void* node) {
    const auto* element = static_cast<const TiXmlElement*>(node);
    CTemplate t(LowerAZ(element->Value()), this);
    // Of two keys that differ only in case, the later one wins.
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        t.mAttributes[LowerAZ(a->Name())] = a->Value();
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        t.mChildren.push_back(ParseElement(child));
    return t;
}

CLoader::ParsedFile CLoader::ParseFile(const std::string& path) {
    ParsedFile parsed{path, {}};
    TiXmlDocument doc;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file) throw std::runtime_error("Cannot load file: " + path);
    // TinyXML and the templates are built recursively, so the nesting is
    // bounded before either sees the file: a file nested deeper than any
    // screen needs would otherwise run the stack out.
    std::string text;
    char piece[65536];
    for (size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) text.append(piece, got);
    if (ElementNesting(text, kMaxTemplateNesting) > kMaxTemplateNesting) {
        std::fclose(file);
        throw std::runtime_error("Cannot load file: " + path + ": its elements nest deeper than " +
                                 std::to_string(kMaxTemplateNesting) + " levels");
    }
    std::rewind(file);
    const bool ok = doc.LoadFile(file);
    std::fclose(file);
    if (!ok) throw std::runtime_error("Cannot load file: " + path);
    const TiXmlElement* root = doc.RootElement();
    if (!root) return parsed;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        CTemplate t = ParseElement(e);
        parsed.templates.remove_if([&](const CTemplate& earlier) { return earlier.mName == t.mName; });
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
    for (const CTemplate& t : mTemplates) view[t.mName] = &t;
    for (const ParsedFile& f : files)
        for (const CTemplate& t : f.templates) view[t.mName] = &t;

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
            const std::string name = f.templates.front().mName;
            mTemplates.remove_if([&](const CTemplate& t) { return t.mName == name; });
            mTemplates.splice(mTemplates.end(), f.templates, f.templates.begin());
        }
    }
    RebuildIndex();
}

void CLoader::LoadFile(const std::string& path) {
    std::vector<ParsedFile> files;
    files.push_back(ParseFile(path));
    Commit(files);
    if (mTrackFileChanges) mWatcher.AddFile(path);
}

void CLoader::UpdateFileChanges() {
    if (!mTrackFileChanges || !mWatcher.HasChanges()) return;
    const std::vector<std::string> changed = mWatcher.TakeChangedFiles();

    // The old versions, resolving their inheritance among themselves, so that
    // a change to an inherited template counts as a change.
    CLoader old(false);
    try {
        std::vector<ParsedFile> files;
        for (const std::string& path : changed) files.push_back(ParseFile(path));
        old.mTemplates = mTemplates;
        for (CTemplate& t : old.mTemplates) SetLoader(t, &old);
        old.RebuildIndex();
        Commit(files);
    } catch (...) {
        mWatcher.MarkChanged(changed);
        throw;
    }

    // Widgets registered while re-templating wait for the next reload; widgets
    // destroyed meanwhile have left the live registrations and are skipped.
    const auto registrations = mRegistrations->byName;
    for (const auto& [name, widgets] : registrations) {
        const CTemplate* now = GetTemplate(name);
        if (!now) continue;
        const CTemplate* before = old.GetTemplate(name);
        if (before && before->Equals(*now)) continue;
        for (CTemplateTarget* widget : widgets) {
            auto live = mRegistrations->byName.find(name);
            if (live == mRegistrations->byName.end() ||
                std::find(live->second.begin(), live->second.end(), widget) == live->second.end())
                continue;
            if (const CTemplate* current = GetTemplate(name)) widget->LoadFromTemplate(current);
        }
    }
}

void CLoader::Register(const std::string& name, CTemplateTarget* widget) {
    mRegistrations->byName[name].push_back(widget);
    for (const auto& weak : widget->mRegisteredIn)
        if (weak.lock() == mRegistrations) return;
    widget->mRegisteredIn.push_back(mRegistrations);
}

void CLoader::SetLoader(CTemplate& t, CLoader* loader) {
    t.mLoader = loader;
    for (CTemplate& child : t.mChildren) SetLoader(child, loader);
}

// ------------------------------------------------------------ CTemplateTarget

CTemplateTarget::~CTemplateTarget() {
    for (const auto& weak : mRegisteredIn) {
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
