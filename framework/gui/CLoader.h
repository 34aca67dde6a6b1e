#pragma once
#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/Justification.h"
#include "framework/gui/ValueReaders.h"
#include "framework/lua/CFileWatcher.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wv {
namespace gui {

class CTemplateTarget;

namespace detail {
// Widgets to re-template on reload, by template name. Shared between a loader
// and the widgets registered with it, so that whichever goes first leaves the
// other consistent.
struct TemplateRegistrations {
    std::map<std::string, std::vector<CTemplateTarget*>> byName;
};
}  // namespace detail

// Reads XML template files into template elements: every element has a
// lower-cased name, attributes with lower-cased keys, child elements, and may
// inherit attributes and children from another top-level template through its
// "inherite" attribute. With file tracking on, changed files are re-read on
// request and the widgets built from changed templates are re-templated.
class CLoader {
public:
    // One XML element of a template file.
    class CTemplate {
    public:
        // Walks a template's effective children: its own, in document order,
        // then those of the template it inherits from, and so on.
        class CChildIterator {
        public:
            explicit CChildIterator(const CTemplate* start);
            // The current child, null at the end.
            const CTemplate* Get() const;
            void Next();

        private:
            void SkipEmpty();
            const CTemplate* mCurrent;
            int mIndex = 0;
        };

        CTemplate(std::string name, CLoader* loader) : mName(std::move(name)), mLoader(loader) {}

        const std::string& Name() const { return mName; }
        const std::map<std::string, std::string>& GetAttributes() const { return mAttributes; }
        const std::vector<CTemplate>& GetChildren() const { return mChildren; }
        CLoader* GetLoader() const { return mLoader; }

        // The top-level template named by "inherite", looked up afresh in the
        // loader; null when there is none.
        const CTemplate* GetInherited() const;
        // Looks `key` up here, then along the inheritance chain; on the first
        // hit copies the value and returns true, else leaves `value` alone.
        bool FindAttribute(const std::string& key, std::string& value) const;
        CChildIterator GetFirstChild() const { return CChildIterator(this); }
        // Re-template `widget` with the new version of this template when its
        // file changes (only with a loader that tracks file changes). The
        // registration ends when the widget or the loader goes.
        void RegisterWidget(CTemplateTarget* widget) const;
        // Same attributes (key and value, byte for byte), the same children
        // pairwise and equal inherited templates; element names are not compared.
        bool Equals(const CTemplate& other) const;

        // Typed values of attributes, looked up as FindAttribute does. Each
        // returns whether the key was found; when it was not, the output is
        // left as the caller set it (the default).
        bool GetFloatValue(const std::string& key, float& out) const;
        bool GetIntValue(const std::string& key, int& out) const;
        bool GetAbsIntValue(const std::string& key, unsigned int& out) const;
        bool GetBoolValue(const std::string& key, bool& out) const;
        bool GetRectValue(const std::string& key, Brisk::Rect& out) const;
        bool GetJustificationValue(const std::string& key, justification::Justification& out) const;
        bool GetColorValue(const std::string& key, Brisk::Color& out) const;
        bool GetInsetsValue(const std::string& key, CInsets& out) const;
        bool GetIntInsetsValue(const std::string& key, CIntInsets& out) const;
        // Into any point type with float fields x and y (the engine's vector).
        template <typename Point>
        bool GetPointValue(const std::string& key, Point& out) const {
            std::string text;
            if (!FindAttribute(key, text)) return false;
            float x = 0, y = 0;
            StringToPoint(text, x, y);
            out.x = x;
            out.y = y;
            return true;
        }

    private:
        friend class CLoader;
        std::string mName;
        std::map<std::string, std::string> mAttributes;
        std::vector<CTemplate> mChildren;
        CLoader* mLoader;
    };

    // The deepest nesting of elements a template file may have, its root
    // element counted: deeper files are refused as they are read.
    static constexpr size_t kMaxTemplateNesting = 256;

    explicit CLoader(bool trackFileChanges);
    ~CLoader();
    CLoader(const CLoader&) = delete;
    CLoader& operator=(const CLoader&) = delete;

    // Reads a template file (a data path). Every element child of the root
    // becomes a top-level template, replacing any loaded before under the same
    // name. Throws std::runtime_error "Cannot load file: <path>" for a file
    // that cannot be read or parsed, the same followed by the limit for one
    // nested deeper than kMaxTemplateNesting, and an error naming the chain when the
    // file would make inheritance go round in a circle; the loader's
    // templates are unchanged then.
    void LoadFile(const std::string& path);
    // The top-level template of exactly this (lower-case) name, or null.
    const CTemplate* GetTemplate(const std::string& name) const;
    // Re-reads the changed files and re-templates the registered widgets whose
    // template changed. All changed files are read before anything is
    // replaced: when one is broken, this throws, nothing is replaced and the
    // files stay flagged, so that the next call tries them all again.
    void UpdateFileChanges();

    CFileWatcher& GetWatcher() { return mWatcher; }
    bool TracksFileChanges() const { return mTrackFileChanges; }

private:
    using TemplateList = std::list<CTemplate>;
    struct ParsedFile {
        std::string path;
        TemplateList templates;
    };

    ParsedFile ParseFile(const std::string& path);
    CTemplate ParseElement(const void* element);
    // Checks the inheritance of the templates as they would be after adding
    // `files`, then replaces and appends them; throws before changing
    // anything when inheritance would go round in a circle.
    void Commit(std::vector<ParsedFile>& files);
    void CheckInheritance(const std::vector<ParsedFile>& files) const;
    void Register(const std::string& name, CTemplateTarget* widget);
    static void SetLoader(CTemplate& t, CLoader* loader);

    void RebuildIndex();

    TemplateList mTemplates;
    std::map<std::string, const CTemplate*> mByName;  // index of mTemplates for look-ups
    CFileWatcher mWatcher;
    std::shared_ptr<detail::TemplateRegistrations> mRegistrations;
    const bool mTrackFileChanges;
};

// The adapters scripts use: the inherited value of `key` (empty when absent),
// and whether the inherited lookup finds it.
std::string GetAttribute(const CLoader::CTemplate* t, const std::string& key);
bool IsAttribute(const CLoader::CTemplate* t, const std::string& key);

}  // namespace gui
}  // namespace wv
