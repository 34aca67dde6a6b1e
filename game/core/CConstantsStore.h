#pragma once
// The tunable numbers, texts and colours of the game: named groups of
// name-to-value texts read from constants files ("properties/constants.xml"),
// rows <constant group="stripes" name="drop_speed" value="120"/> under "data".
//
// Classes that keep tuning values register a loader for their group (a
// section); every load of a constants file runs all loaders, in ascending order
// of the section name, with their group, so the classes copy the new values.
// Sections register through CConstantsSectionRegistrar objects at static
// initialisation; the libraries that hold them are linked whole so that none
// is dropped.
//
// Reading a group or a name that does not exist creates it empty: a missing
// constant reads as "" (0 as a number, opaque black as a colour) and leaves an
// empty entry behind. Names compare as byte strings, case-sensitive.
//
// The process-wide store is created on first use and destroyed at exit; using
// it afterwards throws std::logic_error "Dead Reference Detected".
#include <map>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "game/core/ConstantsGroup.h"

namespace k7 {

class CConstantsStore {
public:
    using Group = ConstantsGroup;
    using SectionLoader = void (*)(Group& group);

    static CConstantsStore& Instance();

    CConstantsStore();
    ~CConstantsStore();
    CConstantsStore(const CConstantsStore&) = delete;
    CConstantsStore& operator=(const CConstantsStore&) = delete;

    // Adds a section; when the name is registered already, the first loader stays.
    void RegisterSection(const std::string& name, SectionLoader loader);
    // The registered section names in the order their loaders run.
    std::vector<std::string> GetSectionNames() const;

    // Reads a constants file (a data path) into the groups, a later row
    // replacing an earlier value of the same group and name, then runs every
    // section's loader. A file that cannot be read or has no "data" element
    // changes nothing and runs no loader; the result tells whether it was read.
    bool Load(const std::string& file);

    // The group, created empty when missing.
    Group& GetGroup(const std::string& group);

    // The value text of a constant, created empty when missing.
    std::string GetString(const std::string& group, const std::string& name);
    // The value as a C-locale decimal number; 0 for an empty or non-numeric text.
    double GetNumber(const std::string& group, const std::string& name);
    // The value read by ParseColor.
    Brisk::Color GetColor(const std::string& group, const std::string& name);

    // A colour text: whitespace-separated decimal integers in the order alpha,
    // red, green, blue over opaque black; reading stops at the first item that
    // is not an integer, and the channels not read keep their start values.
    static Brisk::Color ParseColor(const std::string& text);
    // The leading decimal number of a text in the "C" locale, 0 when there is
    // none (what atof reads).
    static double ParseNumber(const std::string& text);
    // ParseNumber as a float for a tuning value; one that is no finite float
    // (an infinity, a NaN, a number past the float range) reads 0.
    static float ParseFiniteFloat(const std::string& text);

private:
    std::map<std::string, Group> mGroups;
    std::map<std::string, SectionLoader> mSections;
};

// Registers a section with the process-wide store when constructed; meant for
// objects at namespace scope in the file of the class that keeps the values:
//     static k7::CConstantsSectionRegistrar registrar("stripes", &LoadStripeSettings);
struct CConstantsSectionRegistrar {
    CConstantsSectionRegistrar(const char* name, CConstantsStore::SectionLoader loader) {
        CConstantsStore::Instance().RegisterSection(name, loader);
    }
};

// Lua's "load_constants": loads a further constants file into the store.
bool LoadConstants(const std::string& file);

}  // namespace k7
