#include "game/Game.h"

#include "audio/LSound.h"
#include "base/Globals.h"
#include "base/Random.h"
#include "clips/ClipLib.h"
#include "clips/LClip.h"
#include "game/LevelTable.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "scene/LEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Tips the game offers in its batch while it waits for the player.
constexpr TipId TipsWithoutPoint[] = {TipId::Purpose, TipId::PauseKey, TipId::HelpKey, TipId::TipsInOptions};

// The bar below the field: the level, the score and the drops in the
// field, each a label (its row's place) and a number box. The boxes' pills
// are centred in them. The ring's count stands in the middle of the ring,
// on a box of its own.
using playarea::BarY;
using playarea::DropsBoxX;
using playarea::LevelBoxX;
using playarea::RingCountX;
using playarea::RingCountY;
using playarea::ScoreBoxX;
constexpr int NumberBoxZ = -30;
// The middle of a number box's pill.
constexpr int DropsBoxCentre = 24;
// The number font's glyphs carry room for their rim on both sides: drawn
// this much closer, digits stand as close as in text.
constexpr int NumberSpacing = -2;
// Where the lost level's plaque takes its second line.
constexpr int LostLineY = 28;

// The ring's count, in front of the ring's drops and satellites; its text
// starts this far above its box (the font's empty top rows).
constexpr int RingCountZ = -14;
constexpr int RingCountTextY = -1;
// Colours the ring must hold to win the level.
constexpr int RingColoursToWin = 6;

constexpr int AmbientFirstSound = SoundNull14;
constexpr int AmbientSoundCount = 7;
constexpr int AmbientMaxMs = 120000;

constexpr int TipsPeriodMs = 20000;
constexpr int HintPeriodMs = 10000;

} // namespace

Game::Game(GameHost &gameHost)
    : rules(Globals.DontShowBeginHelp),
      tree(&gameHost.PlayScene(), this, true),
      ring(&gameHost.PlayScene(), this, true),
      tips(&gameHost.PlayScene()),
      scene(&gameHost.PlayScene()),
      field(&gameHost.PlayScene(), this, true),
      sky(&gameHost.PlayScene(), true),
      host(gameHost)
{
    ApplySpeed();
    hintTimer.Set(HintPeriodMs, true);
    ambientTimer.Set(rnd::Next() % AmbientMaxMs, true);
    rules.Counters().tipsTimer.Set(TipsPeriodMs, true);

    lightClip = AddClip(ClipRow::Light, false);
    lightGorClip = AddClip(ClipRow::LightGor, false);
    demoPointer = AddClip(ClipRow::DemoPointer, false);
    cloudHint = AddClip(ClipRow::CloudHint, false);
    scoreFrames = ClipLibrary.Load(ClipRow::ScoreFrames, false);
    continueText = AddClip(ClipRow::ContinueText, false);
    if (continueText)
        continueText->userPointer = &continueBlink;
    demoText = AddClip(ClipRow::DemoText, false);
    if (demoText)
        demoText->userPointer = &demoBlink;
    dropsLabel = AddClip(ClipRow::DropsLabel, true);
    scoreLabel = AddClip(ClipRow::ScoreLabel, true);
    levelLabel = AddClip(ClipRow::LevelLabel, true);
    levelComplete = AddClip(ClipRow::LevelComplete, false);

    rainCarrier = new Drop(scene, this, true);
    rainCarrier->InitRainCarrier();
    rainCarrier->SetState(Drop::Resting);

    scoreFont.FromRow(ClipRow::ScoreFont, GlyphOrderDigits);
    if (const LClip *strip = ClipLibrary.Get(ClipRow::LabelFont))
        labelFont.FromSurface(strip->Surface(), GlyphOrderAscii);
    else
        labelFont.FromRow(ClipRow::LabelFont, GlyphOrderAscii);
    const int boxW = scoreFrames ? scoreFrames->frameWidth : 0;
    const int boxH = scoreFrames ? scoreFrames->frameHeight : 0;
    scoreBox = AddCanvas(boxW, boxH, NumberBoxZ);
    dropsBox = AddCanvas(boxW, boxH, NumberBoxZ);
    levelBox = AddCanvas(boxW, boxH, NumberBoxZ);
    scoreBox->SetPosition(ScoreBoxX, BarY);
    dropsBox->SetPosition(DropsBoxX, BarY);
    levelBox->SetPosition(LevelBoxX, BarY);
    ringCountFrame = ClipLibrary.Load(ClipRow::RingCount, false);
    if (ringCountFrame) {
        ringCount = AddCanvas(ringCountFrame->frameWidth, ringCountFrame->frameHeight, RingCountZ);
        ringCount->SetPosition(RingCountX, RingCountY);
    }

    tree.Build();
    ring.Reset();
    savingText = AddClip(ClipRow::SavingText, false);
    scene->MarkNeedsSort();
}

Game::~Game()
{
    field.Clear();
    tree.Clear();
    for (Drop *bonus : flying)
        delete bonus;
    flying.clear();
    delete rainCarrier;
    rainCarrier = nullptr;
    for (LClip **clip :
         {&lightClip, &lightGorClip, &cloudHint, &demoPointer, &scoreBox, &dropsBox, &continueText, &demoText,
          &dropsLabel, &savingText, &gameOverClip, &scoreLabel, &levelLabel, &levelBox, &ringCount, &levelComplete})
        DeleteClip(*clip);
    delete scoreFrames;
    scoreFrames = nullptr;
    delete ringCountFrame;
    ringCountFrame = nullptr;
    sparks.ReleaseAll();
}

LClip *Game::AddClip(ClipRow row, bool visible)
{
    LClip *clip = ClipLibrary.Load(row, false);
    if (!clip)
        return nullptr;
    clip->SetVisible(visible);
    scene->AddClip(clip);
    return clip;
}

LClip *Game::AddCanvas(int w, int h, int z)
{
    LClip *clip = new LClip();
    clip->frameWidth = w;
    clip->frameHeight = h;
    clip->MakeCanvas(true);
    clip->z = z;
    scene->AddClip(clip);
    return clip;
}

void Game::DeleteClip(LClip *&clip)
{
    if (clip)
        scene->RemoveClip(clip, true);
    clip = nullptr;
}

void Game::PlaySound(int id)
{
    Sound.Play(id, 2);
}

// ---------------------------------------------------------------------------
// Settings and visibility

void Game::ApplySpeed()
{
    if (Globals.Speed == 1) {
        field.ClearSatellites();
        tree.ClearSatellites();
        ring.ClearSatellites();
    }
    sparks.Init(scene, Globals.Speed == 0 ? SparkPoolFull : SparkPoolFast);
}

void Game::Pause()
{
    if (!stopPending)
        paused = true;
}

void Game::Resume()
{
    paused = false;
}

void Game::SetShown(bool v)
{
    shown = v;
    if (lightClip)
        lightClip->SetVisible(v && lightClip->visible);
    if (cloudHint)
        cloudHint->SetVisible(v && cloudHint->visible);
    rainCarrier->SetShown(v);
    field.SetShown(v);
    tree.SetShown(v);
    for (Drop *bonus : flying)
        bonus->SetShown(v);
    sky.SetShown(v);
    if (v)
        sparks.Init(scene, Globals.Speed != 0 ? SparkPoolFast : SparkPoolFull);
    else
        sparks.ReleaseAll();
}

// ---------------------------------------------------------------------------
// Level start

void Game::ResetLevelVisuals()
{
    // A game that is stopping stays hidden behind its saving text: a won
    // level goes on to the next one, whose initial drops fall at once.
    SetShown(!stopPending);
    if (savingText)
        savingText->SetVisible(stopPending);
    DeleteClip(gameOverClip);
    rainCarrier->SetState(Drop::Resting);
    rainCarrier->ClearSatellites();
    rules.ResetLevelFlags(rnd::Next() % 2 != 0);
    badTaps = 0;
    for (LClip *clip : {lightClip, lightGorClip, continueText, demoText, levelComplete})
        if (clip)
            clip->SetVisible(false);
    for (LClip *clip : {dropsLabel, dropsBox})
        if (clip)
            clip->SetVisible(true);
    sparks.HideAll();
}

void Game::StartLevel()
{
    badTaps = 0;
    rules.Counters().CounterRotateSkipDrops.Set(60000 + rnd::Next() % 39999, true);
    ResetLevelVisuals();
    if (demo)
        rules.ChooseRound(rnd::Next() % 5);
    rules.StartRound();
    // A bonus still on its way from the last level must not strike this one.
    for (Drop *bonus : flying)
        delete bonus;
    flying.clear();
    tips.StartLevel(rules.Round());
    field.Setup(this, rules.Level().FieldW());
    tree.Build();
    ring.Reset();
    if (shown)
        sky.PrepareLevel(rules.Round());
    RefreshNumbers(-1);
}

// ---------------------------------------------------------------------------
// Score, Percent and the number boxes

void Game::UpdatePercent(int direction)
{
    const int n = field.CountDrops();
    const int sign = rules.TakePercent(n);
    if (direction == 0 || direction == sign)
        sky.FollowPercent(rules.Percent());
    RefreshNumbers(n);
}

void Game::RefreshNumbers(int n)
{
    if (!shown)
        return;
    if (n == -1)
        n = field.CountDrops();
    if (!scoreFrames || !scoreBox || !dropsBox)
        return;
    if (levelBox)
        DrawNumberBox(*levelBox, Levels.Limit(rules.Round()) + 1);
    DrawNumberBox(*scoreBox, rules.Score());
    // The drops box takes the frame for its own number of digits: a full
    // field holds more than 99 drops while the score may still be one digit.
    DrawNumberBox(*dropsBox, n);
}

void Game::RefreshRingCount()
{
    const int held = ring.CountDrops();
    if (!shown || !ringCount || !ringCountFrame || held == ringCountShown)
        return;
    ringCountShown = held;
    ringCount->BlitFrom(*ringCountFrame, true);
    char text[16];
    std::snprintf(text, sizeof text, "%d/%d", held, RingColoursToWin);
    if (labelFont.IsReady() && ringCount->Surface())
        labelFont.DrawCentered(ringCount->Surface(), RingCountTextY, text, 0);
    ringCount->changed = 1;
}

void Game::ShowLevelComplete()
{
    if (levelComplete)
        levelComplete->SetVisible(shown);
}

void Game::LabelLevelLost()
{
    if (!gameOverClip || !labelFont.IsReady())
        return;
    gameOverClip->MakeUnique();
    SDL_Surface *s = gameOverClip->Surface();
    if (!s)
        return;
    // A lost level goes one back; the first starts a new game.
    char text[48];
    if (rules.Round() > 0)
        std::snprintf(text, sizeof text, "Back to level %d", rules.Round());
    else
        std::snprintf(text, sizeof text, "New game from level 1");
    labelFont.DrawCentered(s, LostLineY, text, 0);
    gameOverClip->changed = 1;
}

void Game::DrawNumberBox(LClip &box, int value)
{
    int digits = 1;
    for (int v = value; v >= 10; v /= 10)
        ++digits;
    scoreFrames->SetStep(std::min(digits, std::max(scoreFrames->FrameCount(), 1)) - 1);
    box.BlitFrom(*scoreFrames, true);
    if (scoreFont.IsReady() && box.Surface()) {
        const int y = (box.frameHeight - scoreFont.Height()) / 2 + 2;
        scoreFont.DrawNumber(box.Surface(), y, value, NumberSpacing);
    }
    box.changed = 1;
}

int Game::CloudY() const
{
    double x = 0;
    double y = 0;
    if (!sky.CloudPosition(x, y))
        return 0;
    return static_cast<int>(y);
}

// ---------------------------------------------------------------------------
// The tick

void Game::Tick(int ms)
{
    if (rules.State() == WAIT_PLAYER && rules.Counters().tipsTimer.Advance(ms))
        OfferTips();
    tips.Tick(ms);
    if (ambientTimer.Advance(ms)) {
        PlaySound(AmbientFirstSound + rnd::Next() % AmbientSoundCount);
        ambientTimer.Set(rnd::Next() % AmbientMaxMs, true);
    }
    if (demo)
        DemoStep(ms);
    if (stopPending) {
        if (rules.State() == PRE_END_LEVEL_BAD || rules.State() == END_LEVEL_BAD)
            Enter(NEW_GAME);
        else if (rules.State() == PRE_END_LEVEL_GOOD || rules.State() == END_LEVEL_GOOD)
            NextLevel();
    }
    sparks.Tick();
    rainCarrier->Tick(ms);
    bool stop = false;
    StepRainCarrier(ms, stop);
    if (stop)
        return;
    StepFlying(ms);
    field.Tick(ms);
    tree.Tick(ms);
    ring.Tick(ms);
    RefreshRingCount();
    sky.Tick(ms);
    StepState(ms);
    Hover();
}

void Game::OfferTips()
{
    tree.ShowNeeded(false);
    const std::pair<int, int> movable = field.FindMovablePoint(false);
    tips.Show(TipId::UpperLayerOnly, movable.first, movable.second, nullptr, false);
    double cx = 0;
    double cy = 0;
    sky.CloudPosition(cx, cy);
    tips.Show(TipId::CloudAddsDrops, static_cast<int>(cx), static_cast<int>(cy), nullptr, false);
    tips.Show(TipId::DropsInField, DropsBoxX + DropsBoxCentre, BarY, nullptr, false);
    if (ringCount)
        tips.Show(TipId::LevelGoal, RingCountX, RingCountY + ringCount->frameHeight / 2, nullptr, false);
    for (TipId id : TipsWithoutPoint)
        tips.Show(id, TipNoPoint, TipNoPoint, nullptr, false);
}

void Game::StepRainCarrier(int, bool &stop)
{
    switch (rainCarrier->state) {
    case Drop::Done:
        if (rules.TakeRingRotation())
            ring.StartTurning();
        rainCarrier->SetState(Drop::Resting);
        if (rules.State() != END_LEVEL_GOOD && ring.CountDrops() > 5) {
            EnterPreEndLevelGood();
            stop = true;
        }
        break;
    case Drop::Bursting:
        if (rainbowPending) {
            UpdatePercent(+1);
            PlaySound(SoundAddRain);
            rainbowPending = false;
        }
        break;
    case Drop::RisingToRainbow: {
        const int inTree = tree.CountDrops();
        const double speed = inTree == 6 ? 0.03 : (inTree == 7 ? 0.12 : 0.0);
        if (speed > 0) {
            if (rainCarrier->clip)
                rainCarrier->clip->SetFrontWaypointSpeed(speed);
            if (rainCarrier->mistClip)
                rainCarrier->mistClip->SetFrontWaypointSpeed(speed);
        }
        break;
    }
    default:
        break;
    }
}

void Game::StepFlying(int ms)
{
    for (size_t i = 0; i < flying.size();) {
        Drop *bonus = flying[i];
        if (bonus->state == Drop::InSky) {
            flying.erase(flying.begin() + static_cast<std::ptrdiff_t>(i));
            ApplyBonus(bonus);
            bonus->ReleaseClips(false);
            delete bonus;
        } else {
            bonus->Tick(ms);
            ++i;
        }
    }
}

void Game::Hover()
{
    int x = 0;
    int y = 0;
    if (demo) {
        if (!demoPointer)
            return;
        x = static_cast<int>(demoPointer->x);
        y = static_cast<int>(demoPointer->y);
    } else if (!host.PointerPosition(x, y)) {
        return;
    }
    int column = 0;
    int row = 0;
    if (field.CellAt(x, y, column, row)) {
        const NeededPair need = tree.NeededColours();
        field.HoverAt(column, row, need.needA, need.needB);
    }
    tree.HoverAt(x, y);
    ring.HoverAt(x, y);
}

// ---------------------------------------------------------------------------
// Host events

void Game::Begin()
{
    LeaveDemonstration();
    ResumeOrStartNew();
    ShowBeginHelp();
}

void Game::NewGameCommand()
{
    LeaveDemonstration();
    Enter(NEW_GAME);
}

void Game::ResumeOrStartNew()
{
    if (Load())
        ShowMapAfterLoad();
    else
        Enter(NEW_GAME);
}

void Game::StopAfterTurn()
{
    if (savingText)
        savingText->SetVisible(true);
    stopPending = true;
    SetShown(false);
}

void Game::OnWindowClosed(LEngine *window, int, int)
{
    const GameHost::Window kind = host.KindOf(window);
    if (kind != GameHost::Window::Map && kind != GameHost::Window::Help)
        return;
    if (kind == GameHost::Window::Help)
        Globals.DontShowBeginHelp = host.HelpDontShowAgain();
    host.SetPaused(false);
    // Only a state that waits for a window ends when one closes: a hidden
    // game (stopping) finishes those states at once and goes on while the
    // window is still up. The help shown over the map of a resumed game tells
    // the map, not the host, when it closes: its state ends with the map.
    bool waiting = rules.State() == BEGIN_HELP;
    if (kind == GameHost::Window::Map)
        waiting = waiting || rules.State() == SHOW_MAP || rules.State() == SHOW_MAP_AFTER_LOAD;
    if (waiting)
        Finish();
}

int Game::OnLeftDown(int x, int y)
{
    if (demo)
        StopDemonstration();
    else
        Tap(x, y);
    return 0;
}
