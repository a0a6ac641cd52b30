/*
 * Plays a fresh game until it waits for the player, rearranges its live state into the named
 * scene, saves it and copies the save into the caller's directory. The scenes share this one path:
 * they differ in the step between waiting and saving, and win builds on what ring sets up. Edits
 * go straight into the running game's parts, so the game has to be settled first and saved before
 * it is destroyed.
 */
#include "shots/Stage.h"

#include "support/GameDriver.h"

#include "base/Globals.h"
#include "base/Platform.h"
#include "BuildConfig.h"
#include "game/Game.h"
#include "game/GameField.h"
#include "game/GameState.h"
#include "pieces/PlayArea.h"
#include "support/GameStage.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace shots {

int Stage(const std::string &name, const std::string &dir)
{
    if (name != "ring" && name != "win" && name != "full") {
        std::printf("rdshots: no stage called %s\n", name.c_str());
        return 2;
    }
    const std::string player = GlobalSettings().PlayerName;
    Globals.PlayerName = player;
    Globals.DontShowBeginHelp = true;
    Globals.ShowTips = false;
    gamedriver::PlayHost host(SDL_GetVideoSurface());
    host.closeAtOnce = true;
    int tapX = 0;
    int tapY = 0;
    {
        Game game(host);
        host.game = &game;
        game.Begin();
        for (int i = 0; i < 3000 && game.State() != WAIT_PLAYER; ++i)
            host.Tick(20, 20);
        // The loop also stops after 3000 ticks, so the state is looked at again to tell the two
        // endings apart.
        if (game.State() != WAIT_PLAYER) {
            std::printf("rdshots: the first level never waited for the player\n");
            return 1;
        }
        if (name == "full") {
            Stage(game).rules.round = 2;
            // Column 0 starts at row 1, which leaves its top cell as it was. Cells already holding
            // a drop are skipped; (c + row) % 7 gives cell (3, 6) colour 2.
            for (int c = 0; c < Stage(game).field.FieldW; ++c)
                for (int row = c == 0 ? 1 : 0; row < playarea::FieldRows; ++row)
                    if (!Stage(game).field.At(c, row))
                        gamedriver::PutDrop(game, c, row, (c + row) % 7);
        } else {
            // Each colour in the ring took a column away, as in play: from
            // the left and the right in turn.
            for (int c = 0; c < 6; ++c) {
                Stage(game).ring.Put(c, 100, 200);
                Stage(game).field.RemoveEdgeColumn(c % 2 == 0);
            }
        }
        if (name == "win") {
            gamedriver::FillTreeSlots(game, {0, 1, 2, 3, 4, 5});
            const int column = Stage(game).field.FieldW / 2;
            const int row = Stage(game).field.TopRow(column);
            gamedriver::PutDrop(game, column, row, 6);
            tapX = Stage(game).field.CellX(column) + playarea::CellWidth / 2;
            tapY = playarea::CellY(row) + playarea::CellHeight / 2;
        }
        game.Save();
        // The host outlives the game, so it lets go of the pointer before the block ends.
        host.game = nullptr;
    }
    const std::string file = std::string(build::AppTitle) + "_" + player + ".sav";
    std::error_code failed;
    std::filesystem::copy_file(UserFileReadPath(file.c_str()), dir + "/" + file,
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) {
        std::printf("rdshots: cannot write %s/%s: %s\n", dir.c_str(), file.c_str(), failed.message().c_str());
        return 1;
    }
    if (name == "win")
        std::printf("%d %d\n", tapX, tapY);
    return 0;
}

} // namespace shots
