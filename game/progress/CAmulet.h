#pragma once
// One amulet of the catalogue: what it costs in the shop, the score the
// amulet bar must reach to earn it, what it is worth in coins, its name and
// its picture. The catalogue is read from "properties/amulets.xml" (rows
// <amulet name=".." price=".." score_value=".." coins_value=".." image=".."/>
// under "data"); an amulet's id is its row index in the file, from 0.
#include <map>
#include <string>

#include "engine/base/ArchiveAccess.h"

namespace k7 {

class CAmulet {
public:
    // All zero, empty texts (what an id outside the catalogue gives).
    CAmulet() = default;
    // A copy of the catalogue's amulet with that id, or an empty amulet.
    explicit CAmulet(int id);
    CAmulet(int price, int scoreValue, int coinsValue, const std::string& name, const std::string& image);

    int GetPrice() const { return mPrice; }
    int GetScoreValue() const { return mScoreValue; }
    int GetCoinsValue() const { return mCoinsValue; }
    const std::string& GetAmuletName() const { return mName; }
    const std::string& GetImage() const { return mImage; }

    // Reads the catalogue. An id that is there already keeps its amulet, and
    // one message "Duplicates in amulets.xml!" says so after the last row (a
    // second load in one run therefore changes nothing). A file that cannot
    // be read shows the reader's error text and keeps what was read so far.
    // Messages have the caption "Message".
    static void LoadAmulets(const std::string& file = "properties/amulets.xml");
    // Empties the catalogue (at shutdown).
    static void PurgeAmulets();
    static const std::map<int, CAmulet>& GetCatalogue();

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    // Fields in the order saved games know them.
    int mPrice = 0;
    int mScoreValue = 0;
    int mCoinsValue = 0;
    std::string mName;
    std::string mImage;
};

}  // namespace k7
