// Runs a fuzz target's entry function over inputs without the fuzzing
// engine: fuzz_replay_<target> FILE|FOLDER..., a folder standing for the
// files in it, in name order. The unit tests replay the seeds and the
// inputs that once found faults (tools/fuzz/regressions/<target>) this way.
// A fault aborts, as under the engine; exit status 1 when an input cannot
// be read.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::filesystem::path> Inputs(const std::filesystem::path &given)
{
    std::vector<std::filesystem::path> inputs;
    if (!std::filesystem::is_directory(given))
        return {given};
    for (const auto &entry : std::filesystem::directory_iterator(given))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool Replay(const std::filesystem::path &input)
{
    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "fuzz_replay: cannot read %s\n", input.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    bool ok = true;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path &input : Inputs(argv[i])) {
            ok = Replay(input) && ok;
            ++count;
        }
    }
    std::printf("fuzz_replay: %d inputs replayed\n", count);
    return ok ? 0 : 1;
}
