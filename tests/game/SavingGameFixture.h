#pragma once

// The headless game with one player's saved games in a scratch folder.

#include "support/GameDriver.h"

#include <gtest/gtest.h>

#include <memory>

class SavingGameFixture : public ::testing::Test {
protected:
    explicit SavingGameFixture(const char *player)
        : player(player)
    {
    }

    void SetUp() override
    {
        driver = std::make_unique<gamedriver::GameDriver>();
        ASSERT_TRUE(driver->ready);
        // Fixture pictures already live in a scratch folder; the archive's
        // folder is the build's own, so the files go elsewhere.
        if (driver->data == gamedriver::GameDriver::Data::Archive)
            scratch = std::make_unique<fixtures::LooseDataFolder>();
        Globals.PlayerName = player;
    }

    void TearDown() override
    {
        driver.reset();
        scratch.reset();
    }

    gamedriver::GameDriver &d() { return *driver; }

    const char *const player;
    std::unique_ptr<gamedriver::GameDriver> driver;
    std::unique_ptr<fixtures::LooseDataFolder> scratch;
};
