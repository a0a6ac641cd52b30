#pragma once

// The rows of ClipTable by what they show. A run of rows (the sky pictures,
// the clouds, a drop look in seven colours) is named by its first row and
// reached with First + n. Rows that are empty in the table have no name.
enum class ClipRow : int {
    SmallFont = 0,
    IntroBackground = 1,
    IntroBrandLogo = 2,
    IntroLogo = 3,
    IntroBrandText = 4,
    IntroText = 6,
    IntroDrop = 7,
    SkyFirst = 8, // b1 .. b52, one a level
    SkyLast = 59,
    SmallLogo = 60,

    // The frame around the play area, each piece at its row's place.
    FrameTopLeft = 61,
    FrameLeft = 62,
    FrameGround = 63, // the grass strip below the field
    FrameTop = 64,
    FrameCrown = 65, // the right side behind the tree's crown
    FrameBottomRight = 66,

    NewGameButton = 67,
    DemoButton = 69,
    OptionsButton = 71,
    QuitButton = 72,
    HelpButton = 73,
    LogoButton = 74,
    LogoBelowButton = 75,
    SpareOk1 = 76,
    SpareOk2 = 77,
    SpareCheckBox = 80,

    OptionsBackground = 92,
    OptionsBackgroundTop = 93,
    OptionsBackgroundBottom = 94,
    OptionsOk = 95,
    OptionsCancel = 96,
    OptionsFullScreenBox = 97,
    OptionsTipsBox = 98,
    OptionsSpeedNormalBox = 99,
    OptionsSpeedFastBox = 100,
    MusicTrack = 101,
    MusicHandle = 102,
    MusicFill = 103,
    SoundTrack = 104,
    SoundHandle = 105,
    SoundFill = 106,

    QuitHeader = 107,
    QuitYes = 108,
    QuitNo = 109,
    NewGameHeader = 110,
    NewGameYes = 111,
    NewGameNo = 112,
    PlayLevelHeader = 114,

    HelpDontShowBox = 115,
    HelpBackground = 116,
    HelpOk = 117,

    MapBackground = 118,
    MapSunPlayed = 119,
    MapSunCurrent = 120,
    MapRainFirst = 121, // three stages of rain
    MapStorm = 124,
    MapOk = 125,

    WindowFont = 126,
    MessageBackground = 127,

    DemoPointer = 128,
    DemoText = 129,
    Mist = 130, // looping
    MistAppear = 131,
    MistDissolve = 132,
    Light = 133,    // vertical lightning
    LightGor = 134, // horizontal lightning
    CloudHint = 135,
    SavingText = 136,
    ScoreFont = 137,
    ScoreFrames = 138, // the number boxes of the bar
    ContinueText = 139,
    DropsLabel = 140,
    GameOver = 141,
    SlashText = 142,
    SmallBalls = 143,
    BonusLight = 144,
    BonusLightGor = 145,
    BonusDrop = 146,
    RainCarrier = 147,
    Rainbow = 148,
    CloudFirst = 149, // Cloud1 .. Cloud9, emptier to fuller

    // Drop looks, seven rows each, one a colour.
    DropBornFirst = 158,
    DropLandingFirst = 165,
    DropGroundFirst = 172,
    DropNoneFirst = 179,
    DropUnderFirst = 186,
    DropActiveOkFirst = 193,
    DropActiveBadFirst = 200,
    MarkerBornFirst = 207,

    TipArrowLeft = 214,
    TipArrowRight = 215,
    TipArrowUp = 216,
    TipArrowDown = 217,
    TipFont = 218,
    TipBackground = 219,
    PauseText = 220,
    LabelFont = 221,
    ScoreLabel = 222,
    LevelLabel = 223,
    LevelComplete = 224,
    RingDropFirst = 225, // the ring's smaller drops, one a colour
    RingCount = 232,

    Count = 233
};

// Rows in runs.
constexpr int SkyRowCount = 52;
constexpr int CloudRowCount = 9;
constexpr int ColourRowCount = 7;

// The frame of the main window, piece by piece.
constexpr ClipRow FramePieces[] = {ClipRow::FrameTopLeft, ClipRow::FrameLeft,  ClipRow::FrameGround,
                                   ClipRow::FrameTop,     ClipRow::FrameCrown, ClipRow::FrameBottomRight};

// The row's index in ClipTable.
constexpr int Index(ClipRow row)
{
    return static_cast<int>(row);
}

// The row offset rows after first (a colour, a level, a stage).
constexpr ClipRow operator+(ClipRow first, int offset)
{
    return static_cast<ClipRow>(Index(first) + offset);
}
