/*
 * Keeps a process-wide catalogue of amulets keyed by row index, fills it from a data table and
 * reads it back by id. LoadAmulets declares the amulet columns with their defaults, loads the file
 * and emplaces each row under its index, so an id that is already present keeps its first amulet.
 * An error thrown as a C string or std::exception is shown as a board message and ends the load
 * before any duplicate message. The id constructor copies an amulet from the catalogue and leaves
 * the defaults for an unknown id.
 */
#include "game/progress/CAmulet.h"

#include <exception>

#include "framework/data/CDataTable.h"
#include "game/board/BoardMessage.h"

namespace k7 {

namespace {

// A function-local static, so the map exists on first use whatever order static objects are
// initialised in.
std::map<int, CAmulet>& Catalogue() {
    static std::map<int, CAmulet> catalogue;
    return catalogue;
}

}  // namespace

CAmulet::CAmulet(int id) {
    const std::map<int, CAmulet>& catalogue = Catalogue();
    auto it = catalogue.find(id);
    if (it != catalogue.end()) *this = it->second;
}

CAmulet::CAmulet(int price, int scoreValue, int coinsValue, const std::string& name, const std::string& image)
    : mPrice(price), mScoreValue(scoreValue), mCoinsValue(coinsValue), mName(name), mImage(image) {}

void CAmulet::LoadAmulets(const std::string& file) {
    std::map<int, CAmulet>& catalogue = Catalogue();
    bool duplicates = false;
    try {
        wv::CDataTable table;
        table.AddTable("amulet");
        table.AddColumn("amulet", "name", "amulet");
        table.AddColumn("amulet", "price", "0");
        table.AddColumn("amulet", "score_value", "0");
        table.AddColumn("amulet", "coins_value", "0");
        table.AddColumn("amulet", "image", "");
        table.Load(file);
        const int rows = table.GetRowCount("amulet");
        for (int row = 0; row < rows; ++row) {
            // A row that gives fewer values keeps the defaults for the rest.
            std::string name = "amulet", image;
            int price = 0, scoreValue = 0, coinsValue = 0;
            table.GetRow("amulet", row, name, price, scoreValue, coinsValue, image);
            if (!catalogue.emplace(row, CAmulet(price, scoreValue, coinsValue, name, image)).second)
                duplicates = true;
        }
    } catch (const char* text) {
        ShowBoardMessage(text ? text : "");
        return;
    } catch (const std::exception& error) {
        ShowBoardMessage(error.what());
        return;
    }
    if (duplicates) ShowBoardMessage("Duplicates in amulets.xml!");
}

void CAmulet::PurgeAmulets() { Catalogue().clear(); }

const std::map<int, CAmulet>& CAmulet::GetCatalogue() { return Catalogue(); }

}  // namespace k7
