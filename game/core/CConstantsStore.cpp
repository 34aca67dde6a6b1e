/*
 * Implements the constants store on two maps keyed by name: mGroups holds the value texts by group
 * and name, and mSections holds the loader of each section. Load fills mGroups from a data table
 * and then calls every section loader. The getters index mGroups with operator[], which is how a
 * missing group or name comes into being. The static Parse helpers turn a value text into a
 * number, a float or a colour, and the getters pass their text to them.
 */
#include "game/core/CConstantsStore.h"

#include <loki/Singleton.h>

#include <cctype>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale.h>

#include "framework/data/CDataTable.h"

namespace k7 {

CConstantsStore& CConstantsStore::Instance() { return Loki::SingletonHolder<CConstantsStore>::Instance(); }

CConstantsStore::CConstantsStore() = default;
CConstantsStore::~CConstantsStore() = default;

void CConstantsStore::RegisterSection(const std::string& name, SectionLoader loader) {
    mSections.emplace(name, loader);
}

std::vector<std::string> CConstantsStore::GetSectionNames() const {
    std::vector<std::string> names;
    for (const auto& section : mSections) names.push_back(section.first);
    return names;
}

bool CConstantsStore::Load(const std::string& file) {
    wv::CDataTable table;
    // GetRow below fills group, name and value in the order these columns are added, so reordering
    // them swaps the fields.
    table.AddTable("constant");
    table.AddColumn("constant", "group", "");
    table.AddColumn("constant", "name", "");
    table.AddColumn("constant", "value", "");
    try {
        table.Load(file);
    } catch (const char*) {
        // A missing or malformed file: every class keeps what it has.
        return false;
    }
    // mGroups is never cleared, so a constant that a later file does not mention keeps its earlier
    // value. For example, rows (stripes, drop_speed, 120) and then (stripes, drop_speed, 90) leave
    // "90".
    for (int row = 0; row < table.GetRowCount("constant"); ++row) {
        std::string group, name, value;
        table.GetRow("constant", row, group, name, value);
        mGroups[group][name] = value;
    }
    table.Clear();
    // mSections is a std::map, so loaders run in ascending name order. A null loader is skipped. A
    // section whose group the file lacks still gets an empty group, created by operator[].
    for (const auto& section : mSections)
        if (section.second) section.second(mGroups[section.first]);
    return true;
}

CConstantsStore::Group& CConstantsStore::GetGroup(const std::string& group) { return mGroups[group]; }

std::string CConstantsStore::GetString(const std::string& group, const std::string& name) {
    return mGroups[group][name];
}

double CConstantsStore::GetNumber(const std::string& group, const std::string& name) {
    return ParseNumber(mGroups[group][name]);
}

Brisk::Color CConstantsStore::GetColor(const std::string& group, const std::string& name) {
    return ParseColor(mGroups[group][name]);
}

double CConstantsStore::ParseNumber(const std::string& text) {
    // The locale is created once, on the first call. strtod_l reads "1.5" with a '.' whatever the
    // process locale is. Passing no end pointer ignores trailing text, so "12abc" reads 12 and ""
    // reads 0.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text.c_str(), nullptr, c);
}

float CConstantsStore::ParseFiniteFloat(const std::string& text) {
    const float value = float(ParseNumber(text));
    // strtod accepts "inf" and "nan", and both read 0 here.
    return std::isfinite(value) ? value : 0.0f;
}

Brisk::Color CConstantsStore::ParseColor(const std::string& text) {
    Brisk::Color color(0, 0, 0, 255);
    // "128 200 x" sets alpha to 128 and red to 200, while green and blue keep their start values.
    int* const channels[] = {&color.alpha, &color.red, &color.green, &color.blue};
    const char* p = text.c_str();
    for (int* channel : channels) {
        char* end = nullptr;
        // strtol sets errno only when it fails, so errno must be cleared before each call for
        // ERANGE to refer to this item.
        errno = 0;
        const long value = std::strtol(p, &end, 10);
        // An item that is not an integer, or one beyond the int range, ends the
        // reading, as a stream extraction would.
        if (end == p || errno == ERANGE || value < INT_MIN || value > INT_MAX) break;
        if (*end && !std::isspace(static_cast<unsigned char>(*end))) {
            // "12abc": the number is taken, the rest is not an integer.
            *channel = int(value);
            break;
        }
        *channel = int(value);
        // strtol skips leading whitespace, so continuing from end reads the next item.
        p = end;
    }
    return color;
}

bool LoadConstants(const std::string& file) { return CConstantsStore::Instance().Load(file); }

}  // namespace k7
