#pragma once
// The game as it ships, run once per process for the fuzz targets that feed
// it files as a player's: the real application on the fake backend, in a
// copy of the content folder (the shipped scripts, data files and
// templates; stand-ins for the pictures, fonts and sounds the build
// generates, FuzzGameData.h), with every box caught and answered at once.
// The game is started up to its menu and Play starts a game, played for
// three seconds: a target saves it as it needs and goes back to the menu,
// then writes the saved game's files for each input, loads them with
// Continue (CApplication::LoadState), and plays what was taken as a player
// would, with the pointer and the keys through the window procedure.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace k7 {
class CApplication;
class CGame;
}  // namespace k7

namespace fuzzgame {

class FuzzedGame {
public:
    // Starts the game; `name` names the target in what it reports and in
    // its folder. A game that cannot be started is a fault.
    explicit FuzzedGame(const std::string& name);
    FuzzedGame(const FuzzedGame&) = delete;
    FuzzedGame& operator=(const FuzzedGame&) = delete;

    k7::CApplication& App() const { return *mApp; }

    // Prints what broke and every box shown since the last ClearBoxes, then
    // stops the process as a crash, so that the fuzzer keeps the input.
    [[noreturn]] void Fault(const std::string& what) const;

    // The player's saved game: "saves\<n>" as the game names it, and
    // "saves/<n>" as a path of the content folder (the working directory).
    const std::string& Save() const { return mSave; }
    const std::string& SavePath() const { return mSavePath; }

    const std::vector<platform::BoxRequest>& Boxes() const { return mBoxes; }
    void ClearBoxes() { mBoxes.clear(); }

    // Files of the content folder; a file that cannot be written is a fault.
    void Write(const std::filesystem::path& path, const std::string& bytes) const;
    static std::string Read(const std::filesystem::path& path);
    // Removes what the game set aside as damaged in "saves", so that the
    // folder does not fill up over the inputs.
    void RemoveSetAside() const;

    // Runs a chunk on the game's machine; a chunk that fails is a fault.
    void Run(const std::string& chunk) const;
    // Whether a Lua expression holds (neither nil nor false) on the game's
    // machine; an expression that fails is a fault.
    bool Holds(const std::string& expression) const;
    // `count` updates of 10 ms, each with the fractional update the main
    // loop gives; a game that stops is a fault.
    void Steps(int count) const;
    // The frame drawn and presented as the main loop does.
    void Draw() const;

    std::shared_ptr<k7::CGame> Game() const;
    bool MenuShows() const;

    // The player's input as the window procedure takes it, handed on as the
    // main loop does between two updates.
    void MoveTo(int x, int y) const;
    void Click(int x, int y) const;
    // A key (a virtual-key code) pressed and let go.
    void Key(int key) const;

private:
    void Send(uint32_t message, uint32_t param1, uint32_t param2) const;

    std::string mName;
    k7::CApplication* mApp = nullptr;
    std::vector<platform::BoxRequest> mBoxes;
    std::string mSave, mSavePath;
};

// What `body` writes on standard error (the reasons of refused files go
// there; the box only tells what became of the file).
std::string StandardErrorOf(const std::function<void()>& body);

}  // namespace fuzzgame
