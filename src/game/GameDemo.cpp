// The self-playing demonstration.

#include "game/Game.h"

#include "clips/LClip.h"

void Game::StartDemonstration()
{
    // Not offered yet: the game goes on as it was.
}

void Game::StopDemonstration()
{
    if (demoPointer)
        demoPointer->SetVisible(false);
    if (demoText)
        demoText->SetVisible(false);
    demo = false;
    tips.SetDemo(false);
}

void Game::DemoStep(int)
{
}
