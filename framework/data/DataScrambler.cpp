/*
 * Scrambles data-file attribute values by shifting each byte within a fixed set of printable
 * characters by a key that depends on its position, and applies this to whole XML files for the
 * encoder tool. Alphabet gives each byte its place, KeyStream yields one key per byte, and
 * Transform adds or subtracts that key modulo the alphabet size. CryptDataFile reads the document
 * with TinyXML, transforms every attribute of each row and adds or removes the "crypted" marker.
 */
#include "framework/data/DataScrambler.h"

#include "platform/DataPath.h"

#include <tinyxml.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace wv {
namespace {

// The characters values are scrambled within, and each byte's place among
// them (-1 for bytes that pass unchanged).
struct Alphabet {
    std::array<char, 128> chars{};
    std::array<int, 256> place{};
    // '!' to '~' is 94 characters; without the five excluded ones size ends at 89, within the 128
    // slots of chars.
    int size = 0;

    Alphabet() {
        place.fill(-1);
        for (int c = '!'; c <= '~'; ++c) {
            if (c == '"' || c == '&' || c == '\'' || c == '<' || c == '>') continue;
            place[c] = size;
            chars[size++] = char(c);
        }
    }
};

const Alphabet& TheAlphabet() {
    static const Alphabet alphabet;
    return alphabet;
}

// The key of each position: a small linear congruential sequence, advanced by
// every byte, whether that byte is scrambled or not.
class KeyStream {
public:
    int Next(int modulus) {
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) % uint32_t(modulus));
    }

private:
    uint32_t state_ = 0x2F6Bu;
};

void Transform(char* data, size_t length, int direction) {
    const Alphabet& a = TheAlphabet();
    // A fresh stream per call: every value starts from the same state, so each attribute value
    // unscrambles on its own.
    KeyStream keys;
    for (size_t i = 0; i < length; ++i) {
        // The key is drawn before the skip test, so both directions stay in step: unchanged bytes
        // stay unchanged and scrambled ones stay in the alphabet, so both passes skip the same
        // positions.
        const int key = keys.Next(a.size);
        const int place = a.place[static_cast<unsigned char>(data[i])];
        if (place < 0) continue;
        // Adding a.size keeps the sum positive when unscrambling, as key < size: place 13 with key
        // 10 gives (13 - 10 + 89) % 89 = 3, undoing the scramble of place 3.
        data[i] = a.chars[(place + direction * key + a.size) % a.size];
    }
}

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw std::runtime_error(path + ": " + why);
}

}  // namespace

void ScrambleBytes(char* data, size_t length) { Transform(data, length, +1); }

void UnscrambleBytes(char* data, size_t length) { Transform(data, length, -1); }

void CryptDataFile(const std::string& inputPath, const std::string& outputPath, bool unscramble) {
    TiXmlDocument doc;
    FILE* in = platform::OpenFile(inputPath, "rb");
    const bool parsed = in && doc.LoadFile(in);
    // The input is closed before the output is opened, so outputPath may name the input file.
    if (in) std::fclose(in);
    if (!parsed) Fail(inputPath, in ? std::string("not an XML document: ") + doc.ErrorDesc() : "cannot be read");

    TiXmlElement* data = doc.FirstChildElement("data");
    if (!data) Fail(inputPath, "no 'data' element");
    TiXmlElement* marker = data->FirstChildElement("crypted");
    if (unscramble && !marker) Fail(inputPath, "not crypted");
    if (!unscramble && marker) Fail(inputPath, "crypted already");

    for (TiXmlElement* row = data->FirstChildElement(); row; row = row->NextSiblingElement()) {
        // Only attributes of direct children of "data" change; element text and deeper elements
        // are left as they are.
        if (row == marker) continue;
        for (TiXmlAttribute* a = row->FirstAttribute(); a; a = a->Next()) {
            std::string value = a->ValueStr();
            if (unscramble) UnscrambleBytes(&value[0], value.size());
            else ScrambleBytes(&value[0], value.size());
            a->SetValue(value);
        }
    }
    if (unscramble) {
        data->RemoveChild(marker);
    } else {
        TiXmlElement crypted("crypted");
        // The marker goes in first among the children, ahead of the rows.
        if (data->FirstChild()) data->InsertBeforeChild(data->FirstChild(), crypted);
        else data->InsertEndChild(crypted);
    }

    FILE* out = platform::OpenFile(outputPath, "wb");
    if (!out) Fail(outputPath, "cannot be written");
    const bool saved = doc.SaveFile(out);
    if (std::fclose(out) != 0 || !saved) Fail(outputPath, "cannot be written");
}

}  // namespace wv
