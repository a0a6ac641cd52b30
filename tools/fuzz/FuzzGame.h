#pragma once

// The real game, headless, as the saved-game and settings fuzzers and the
// seed writer use it: the test harness's game driver over fixture pictures
// of every clip row, a bot that plays like a player, and the rules a
// running game keeps, checked after every tick. A broken rule, or a game
// that never reaches the point where a quit may save it, aborts with a
// description, so that the fuzzer keeps the input.

#include "FuzzCommon.h"

#include "support/GameDriver.h"
#include "support/GameInvariants.h"

#include "base/Globals.h"
#include "base/Random.h"
#include "game/Game.h"
#include "pieces/Tips.h"
#include "shell/GlobalsFile.h"
#include "support/GameStage.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

// Ticks of play after a load (a tap or two of the bot; the turns of long
// play are the soak's), and the most a stopping game may take to reach the
// end of its turn (a hidden game adds one drop per tick). The faults of a
// loaded file show at the load, in its first turn or while it stops: a held
// number overflows with the first points or the first tick of its counter,
// and the stop finishes the turn that the tap began.
constexpr int PlayTicks = 20;
constexpr int StopTicks = 400;
// The version text the settings fuzzer runs under, and the bit of an
// input's first byte that makes it unreadable.
constexpr const char *SettingsVersion = "1.0.0";
constexpr uint8_t UnknownVersion = 0x80;

// The driver of the whole run, made at the first call; the dummy drivers
// are chosen before the media library starts.
inline gamedriver::GameDriver &Driver()
{
    static std::unique_ptr<gamedriver::GameDriver> driver;
    if (!driver) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        driver = std::make_unique<gamedriver::GameDriver>(gamedriver::GameDriver::Data::Fixtures);
        if (!driver->ready) {
            std::fprintf(stderr, "fuzz: the headless game could not start\n");
            std::abort();
        }
        // The files the game writes go to memory where there is a memory
        // file system (every save syncs its file to disk), beside a copy of
        // the fixture pictures: the rows that are not kept are read again
        // whenever they are shown.
        const std::string pictures = platform::ExeFolder() + "../200";
        const std::string bin = MakeScratchFolder();
        std::error_code failed;
        std::filesystem::copy(pictures, bin + "../200", std::filesystem::copy_options::recursive, failed);
        if (failed) {
            std::fprintf(stderr, "fuzz: cannot copy the fixture pictures: %s\n", failed.message().c_str());
            std::abort();
        }
    }
    return *driver;
}

[[noreturn]] inline void Fail(const Game &g, const std::string &what)
{
    std::fprintf(stderr, "fuzz: %s\nstate %s, level %d, percent %d, score %d, field %d columns from x %d\n",
                 what.c_str(), GameStateName(g.State()), g.Snapshot().rules.round, g.Snapshot().rules.percent,
                 g.Snapshot().rules.score, g.Parts().field.FieldW, g.Parts().field.Field_LeftX);
    std::abort();
}

// The rules of a running game that a loaded file could break; the pools
// (slow to check) only where asked.
inline void CheckRules(const Game &g, const char *when, bool pools = false)
{
    std::vector<std::string> broken;
    invariants::CheckField(g, broken);
    invariants::CheckTree(g, broken);
    invariants::CheckRing(g, broken);
    if (pools)
        invariants::CheckPools(g, broken);
    if (GameStateName(g.State())[0] == '?')
        broken.push_back("the game is in a state that does not exist");
    if (g.Snapshot().rules.percent < 0 || g.Snapshot().rules.percent > 100)
        broken.push_back("Percent is " + std::to_string(g.Snapshot().rules.percent));
    if (g.Parts().tips.Time < 0 || g.Parts().tips.Time > Tips::MaxTime)
        broken.push_back("the tips' time is " + std::to_string(g.Parts().tips.Time));
    if (!broken.empty())
        Fail(g, std::string(when) + ": " + broken.front());
}

// The bytes of a file; empty when it cannot be read.
inline std::string FileBytes(const std::string &path)
{
    std::string bytes;
    if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

// Loads the game's own save, written to savePath, into a new game, as the
// next start does: one that is to be resumed must be. Refused inputs start
// the same new game, whose save is the same file again and again: a file
// that loaded once under the same settings (context) is not loaded again.
inline void CheckOwnSave(gamedriver::GameDriver &d, const std::string &savePath, const std::string &context,
                         bool resumable)
{
    static std::set<std::string> loadedBefore;
    constexpr size_t MaxRemembered = 2000;
    std::string bytes = context + '\0' + FileBytes(savePath);
    if (loadedBefore.count(bytes) != 0)
        return;
    Game &again = d.Create();
    again.Begin();
    if (resumable && !again.Snapshot().saveResumable)
        Fail(again, "the game's own save was refused");
    CheckRules(again, "after loading the game's own save", true);
    if (loadedBefore.size() >= MaxRemembered)
        loadedBefore.clear();
    loadedBefore.insert(std::move(bytes));
}

// Plays the loaded (or new) game for PlayTicks, then stops it as the quit
// button does and saves it to savePath (see CheckOwnSave).
inline void PlayStopAndSave(gamedriver::GameDriver &d, const std::string &savePath, const std::string &context = "")
{
    Game &g = *d.game;
    CheckRules(g, "after the load", true);
    for (int tick = 0; tick < PlayTicks; ++tick) {
        if (!d.BotMove())
            d.Step();
        CheckRules(g, "in play");
    }
    Stage(g).stopPending = true;
    g.SetShown(false);
    int waited = 0;
    while (!g.CanStopNow()) {
        if (++waited > StopTicks)
            Fail(g, "the stopping game never reached the end of its turn");
        d.Step();
        CheckRules(g, "while stopping");
    }
    CheckRules(g, "once stopped");
    g.Save();
    const bool resumable = !g.Snapshot().rules.needNewGame;
    d.DeleteGame();
    CheckOwnSave(d, savePath, context, resumable);
    d.DeleteGame();
}

// A property file's pairs as the game wrote it; none when it is no file.
inline Pairs PairsOfFile(const std::string &path)
{
    Pairs pairs;
    savefiles::ReadPairs(path, pairs);
    return pairs;
}

// Saved games of real play, made headless: waiting at the first level,
// after some moves, after removed columns, and a lost level that is not to
// be resumed.
inline std::vector<Pairs> PlayRealSaves()
{
    gamedriver::GameDriver &d = Driver();
    const std::string player = Globals.PlayerName;
    Globals.PlayerName = "Maker";
    const std::string name = std::string(build::AppTitle) + "_Maker.sav";
    const std::string path = UserFilePath(name.c_str());
    const struct {
        int level;
        std::function<bool(Game &)> reached; // played until it holds
        bool lose;
    } moments[] = {
        {0, [](Game &) { return true; }, false},
        {3, [](Game &g) { return g.Snapshot().rules.score >= 5; }, false},
        {1, [](Game &g) { return g.Parts().ring.CountDrops() >= 2; }, false},
        {4, [](Game &g) { return g.Snapshot().rules.score >= 2; }, true},
    };
    std::vector<Pairs> saves;
    for (const auto &m : moments) {
        std::remove(path.c_str());
        rnd::Reset();
        Game &g = d.StartAtLevel(m.level);
        if (!d.PlayUntil([&] { return g.State() == WAIT_PLAYER && m.reached(g); }, 20000))
            continue;
        g.Save();
        if (m.lose) {
            g.Enter(PRE_END_LEVEL_BAD);
            g.CanStopNow();
            g.Save();
        }
        d.DeleteGame();
        saves.push_back(PairsOfFile(path));
    }
    std::remove(path.c_str());
    Globals.PlayerName = player;
    return saves;
}

// Settings files the game wrote under version: the defaults, a player's
// own, another version's, and the longest name.
inline std::vector<Pairs> WriteRealSettings(const char *version)
{
    const GlobalSettings kept = Globals;
    const std::string path = UserFilePath(GlobalsFileName().c_str());
    const std::function<void(GlobalSettings &)> variants[] = {
        [](GlobalSettings &) {},
        ChoosePlayersSettings,
        [](GlobalSettings &g) { g.ver = "0.9"; },
        [](GlobalSettings &g) { g.PlayerName = std::string(MaxPlayerNameLength, 'n'); },
    };
    std::vector<Pairs> files;
    for (const auto &variant : variants) {
        Globals = GlobalSettings();
        Globals.ver = version;
        variant(Globals);
        SaveGlobals();
        files.push_back(PairsOfFile(path));
    }
    std::remove(path.c_str());
    Globals = kept;
    return files;
}

} // namespace fuzz
