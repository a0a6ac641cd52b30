#pragma once

#include "base/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder for one test, laid out like an installation: the
// executable's folder "bin/" (ExePath points there) and the loose resource
// folder "200/" beside it. Removed with everything in it afterwards.
class StorageTestFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/rdstorage.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "200");
        platform::SetExeFolderForTests((root / "bin").string());
    }

    void TearDown() override
    {
        platform::SetExeFolderForTests("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string Bin(const std::string &name) const { return (root / "bin" / name).string(); }

    static void WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    static std::vector<unsigned char> ReadBytes(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::vector<unsigned char> Bytes(const std::string &text)
    {
        return std::vector<unsigned char>(text.begin(), text.end());
    }

    std::filesystem::path root;
};
