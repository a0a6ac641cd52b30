/*
 * Checks two dialogs, a yes/no question and the help page, by opening them over the root scene,
 * answering with keys or clicks and reading the result the root recorded. Drawn text is found by
 * its white pixels on the dialog's own surface, so its rows and widths can be compared with
 * worked-out numbers. The help tests also follow a global setting: it is copied into the check box
 * before the page is shown, and closing by OK or Enter copies the box back.
 */
#include "ScreenFixture.h"

#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "screens/GWndHelp.h"
#include "screens/GWndMessage.h"
#include "screens/ScreenKeys.h"

namespace {

const char NewGameQuestion[] = "Start new game?";

class MessageTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        message = std::make_unique<GWndMessage>(screen, &windowFont, 160, 100);
        message->CentreOn(nullptr);
    }
    void TearDown() override
    {
        message.reset();
        ScreenTest::TearDown();
    }

    // A null second line asks a one-line question; an empty noRow leaves out the No button.
    void AskNewGame(const char *second = nullptr, std::optional<ClipRow> noRow = ClipRow::NewGameNo)
    {
        message->Ask(ClipRow::NewGameYes, noRow, ClipRow::NewGameHeader, NewGameQuestion, second);
    }

    // Rows of the dialog's background that hold drawn text.
    std::vector<int> TextRows() const
    {
        std::vector<int> rows;
        for (int y = 0; y < message->surface->h; ++y)
            if (screentest::WhiteInRow(message->surface, y) > 0)
                rows.push_back(y);
        return rows;
    }

    std::unique_ptr<GWndMessage> message;
};

// Consecutive row numbers: Span(42, 7) gives 42 to 48.
std::vector<int> Span(int from, int count)
{
    std::vector<int> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(from + i);
    return rows;
}

} // namespace

TEST_F(MessageTest, IsCentredOnTheScreen)
{
    // Half of what the 160x100 dialog leaves free: (320 - 160) / 2 = 80 and (240 - 100) / 2 = 70.
    EXPECT_EQ(message->x, 80);
    EXPECT_EQ(message->y, 70);
}

TEST_F(MessageTest, DrawsOneLineAtFortyTwoOrTwoLinesAtThirtyTwoAndFiftyTwo)
{
    // The fixture glyphs are 7 rows tall.
    AskNewGame();
    EXPECT_EQ(TextRows(), Span(42, 7));
    Key(keys::Escape);

    AskNewGame("Your game will be lost.");
    std::vector<int> expected = Span(32, 7);
    for (int y : Span(52, 7))
        expected.push_back(y);
    // The two lines fill rows 32 to 38 and 52 to 58; a leftover first question would add 42 to 48.
    EXPECT_EQ(TextRows(), expected) << "the earlier question's text is gone";
}

TEST_F(MessageTest, AskingAgainKeepsOnlyTheNewHeaderAndButtons)
{
    AskNewGame();
    Key(keys::Escape);
    AskNewGame();
    // The header and two buttons, of which only the buttons are controls.
    EXPECT_EQ(message->clips.size(), 3u);
    EXPECT_EQ(message->controls.size(), 2u);
    ASSERT_NE(message->yesButton, nullptr);
    ASSERT_NE(message->noButton, nullptr);
    EXPECT_EQ(message->yesButton->x, 23);
    EXPECT_EQ(message->noButton->x, 108);
}

TEST_F(MessageTest, WithoutANoRowOnlyYesIsOffered)
{
    AskNewGame(nullptr, std::nullopt);
    EXPECT_EQ(message->noButton, nullptr);
    EXPECT_EQ(message->controls.size(), 1u);
    Click(message->yesButton);
    ASSERT_EQ(root->closed.size(), 1u);
    EXPECT_EQ(root->closed[0].result, DialogAccepted);
}

TEST_F(MessageTest, AnswersCloseWithTheirResultAndTheQuestionAsked)
{
    struct Case {
        const char *how;
        int key; // 0: click yes (accepted) or no
        int result;
    };
    const Case cases[] = {
        {"yes", 0, DialogAccepted},
        {"no", 0, DialogCancelled},
        {"Enter", keys::Enter, DialogAccepted},
        {"keypad Enter", keys::PadEnter, DialogAccepted},
        {"Escape", keys::Escape, DialogCancelled},
    };
    for (const Case &c : cases) {
        root->closed.clear();
        AskNewGame();
        if (c.key)
            Key(c.key);
        else
            Click(c.result == DialogAccepted ? message->yesButton : message->noButton);
        EXPECT_EQ(CurrentScene, root.get()) << c.how;
        ASSERT_EQ(root->closed.size(), 1u) << c.how;
        EXPECT_EQ(root->closed[0].child, message.get());
        EXPECT_EQ(root->closed[0].result, c.result) << c.how;
        // The question can still be read after closing, which lets the receiver tell which one was
        // answered.
        EXPECT_EQ(message->Question(), NewGameQuestion) << "the very text asked";
    }
}

namespace {

class HelpTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        help = std::make_unique<GWndHelp>(screen, 0, 0, 320, 240);
    }
    void TearDown() override
    {
        help.reset();
        ScreenTest::TearDown();
    }

    // The 1 copies the setting into the box; a 0, as used further down, copies the box into the
    // given bool. The copy is made before Show so that the page opens with the right mark.
    void Open(bool dontShow)
    {
        Globals.DontShowBeginHelp = dontShow;
        help->SyncDontShow(Globals.DontShowBeginHelp, 1);
        help->Show();
    }

    std::unique_ptr<GWndHelp> help;
};

} // namespace

TEST_F(HelpTest, ShowsTheVersionCentredAtTheFoot)
{
    // The trailing line break must add no width: a seventh glyph would make 28 pixels instead of
    // 24.
    Globals.ver = "2.5\n";
    Open(false);
    // "V. 2.5" and a line break without a glyph: six glyphs of the fixture
    // font, 4 pixels wide each, no spacing.
    for (int y = 230; y < 237; ++y)
        EXPECT_EQ(screentest::WhiteInRow(help->surface, y), 24) << y;
    EXPECT_EQ(screentest::WhiteInRow(help->surface, 229), 0);
    EXPECT_EQ(screentest::WhiteInRow(help->surface, 237), 0);
    // Centred: the text is 24 pixels wide and starts at 160 - 12.
    EXPECT_EQ(screentest::RedAt(help->surface, 148, 231), 255);
    EXPECT_NE(screentest::RedAt(help->surface, 147, 231), 255);
}

TEST_F(HelpTest, TheCheckBoxShowsTheSettingAndTogglesOnClicks)
{
    Open(true);
    EXPECT_EQ(help->dontShowBox->checked, 1);
    EXPECT_EQ(help->dontShowBox->x, 2);
    EXPECT_EQ(help->dontShowBox->y, 217);
    Click(help->dontShowBox);
    EXPECT_EQ(help->dontShowBox->checked, 0);
    EXPECT_TRUE(Globals.DontShowBeginHelp) << "only closing stores it";
    // Starts as the opposite of the box, so a false can only come from the copy.
    bool value = true;
    help->SyncDontShow(value, 0);
    EXPECT_FALSE(value);
}

TEST_F(HelpTest, OkAndEnterStoreTheCheckBoxEscapeLeavesTheSetting)
{
    struct Case {
        const char *how;
        int key; // 0: the OK button
        int result;
        bool stored;
    };
    // The OK button closes with a plain 0 and Enter with DialogAccepted, yet both store the box.
    const Case cases[] = {
        {"OK", 0, 0, true},
        {"Enter", keys::Enter, DialogAccepted, true},
        {"keypad Enter", keys::PadEnter, DialogAccepted, true},
        {"Escape", keys::Escape, DialogCancelled, false},
    };
    for (const Case &c : cases) {
        root->closed.clear();
        // Each case starts with the setting and the box off, and the click turns only the box on.
        // The setting therefore ends up true exactly when closing stored the box.
        Open(false);
        Click(help->dontShowBox);
        ASSERT_EQ(help->dontShowBox->checked, 1);
        if (c.key)
            Key(c.key);
        else
            Click(help->okButton);
        EXPECT_EQ(CurrentScene, root.get()) << c.how;
        ASSERT_EQ(root->closed.size(), 1u) << c.how;
        EXPECT_EQ(root->closed[0].result, c.result) << c.how;
        EXPECT_EQ(Globals.DontShowBeginHelp, c.stored) << c.how;
    }
}
