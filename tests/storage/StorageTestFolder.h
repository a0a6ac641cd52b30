/*
 * Gives each storage test its own folder tree and helpers that read and write raw bytes in it,
 * bypassing the storage classes under test. SetUp creates the tree and fills root, on which Bin
 * builds its paths, so neither is usable earlier.
 */
#pragma once

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Each test in a fresh scratch game folder: the executable's folder "bin/"
// (ExePath points there) and the loose resource folder "200/" beside it.
class StorageTestFolder : public testing::Test {
protected:
    void SetUp() override
    {
        folder.emplace();
        root = folder->root;
    }

    void TearDown() override { folder.reset(); }

    std::string Bin(const std::string &name) const { return (root / "bin" / name).string(); }

    static void WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes)
    {
        // Parent folders are created as needed, so a test can write a nested path directly.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    static std::vector<unsigned char> ReadBytes(const std::string &path)
    {
        // A missing file gives an empty vector without a failure, just like an empty file.
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::vector<unsigned char> Bytes(const std::string &text)
    {
        return std::vector<unsigned char>(text.begin(), text.end());
    }

    std::optional<fixtures::ScratchFolder> folder;
    std::filesystem::path root;
};
