// Cipher throughput next to OpenSSL's Blowfish on the same buffers, and the
// time to open an archive of a few hundred files.

#include "base/Platform.h"
#include "storage/ArchiveWriter.h"
#include "storage/AtomicFile.h"
#include "storage/Blowfish.h"
#include "storage/LDataFile.h"

#include <benchmark/benchmark.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Four throughput benchmarks share one key and one repeatable plaintext pattern, so the game's
// cipher and OpenSSL's are compared on like input. Keyed contexts are built on first use and then
// reused, and buffers are allocated before the timed loops. The archive benchmark stands on a
// temporary installation that must exist, with the executable folder pointed at it, before
// anything is opened.
const char *const BenchKey = "RainbowDrops";

// The multiplier alone repeats every 256 bytes; the shifted term moves the pattern on by one every
// 512. Byte 0 is 0, while byte 512 is 3584 + 1, which truncates to 1.
std::vector<unsigned char> Plain(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + (i >> 9));
    return bytes;
}

// The function-local static runs the key setup once per process, so later calls return the same
// context without repeating it.
const BlowfishContext &BenchContext()
{
    static BlowfishContext ctx = [] {
        BlowfishContext keyed;
        SetKey(keyed, BenchKey);
        return keyed;
    }();
    return ctx;
}

const BF_KEY &OpenSslKey()
{
    static BF_KEY key = [] {
        BF_KEY keyed;
        BF_set_key(&keyed, int(std::strlen(BenchKey)), reinterpret_cast<const unsigned char *>(BenchKey));
        return keyed;
    }();
    return key;
}

void BM_EncipherBuffer(benchmark::State &state)
{
    const int size = int(state.range(0));
    std::vector<unsigned char> plain = Plain(size_t(size));
    // The framed form has its own size, so the output buffer is sized by FramedSize rather than by
    // the plain length.
    std::vector<unsigned char> framed(size_t(FramedSize(size)));
    for (auto _ : state) {
        int total = EncipherBuffer(plain.data(), size, framed.data(), int(framed.size()), BenchContext(), false);
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    // Throughput counts plain bytes, not framed ones, which keeps the figure comparable with the
    // OpenSSL runs.
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_DecipherBuffer(benchmark::State &state)
{
    const int size = int(state.range(0));
    std::vector<unsigned char> plain = Plain(size_t(size));
    std::vector<unsigned char> framed(size_t(FramedSize(size)));
    // Enciphered once outside the loop, so that only deciphering is timed.
    EncipherBuffer(plain.data(), size, framed.data(), int(framed.size()), BenchContext(), false);
    std::vector<unsigned char> out(framed.size());
    for (auto _ : state) {
        int got = DecipherBuffer(framed.data(), int(framed.size()), out.data(), int(out.size()), BenchContext());
        benchmark::DoNotOptimize(got);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void OpenSslEcb(benchmark::State &state, int direction)
{
    // BF_ecb_encrypt handles exactly 8 bytes a call, so a partial block is cut off; 4096 stays
    // 4096 (512 calls), while 4100 would also give 4096.
    const int size = int(state.range(0)) / 8 * 8;
    std::vector<unsigned char> in = Plain(size_t(size));
    std::vector<unsigned char> out(static_cast<size_t>(size));
    for (auto _ : state) {
        for (int i = 0; i < size; i += 8)
            BF_ecb_encrypt(in.data() + i, out.data() + i, &OpenSslKey(), direction);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_OpenSslEncipher(benchmark::State &state)
{
    OpenSslEcb(state, BF_ENCRYPT);
}

void BM_OpenSslDecipher(benchmark::State &state)
{
    OpenSslEcb(state, BF_DECRYPT);
}

// An installation with a packed archive of files the size of small images
// and sounds, removed at exit.
struct BenchArchive {
    std::filesystem::path root;

    explicit BenchArchive(int files)
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array. On failure
        // root stays empty, which the destructor checks before removing anything.
        char pattern[] = "/tmp/rdbench.XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        root = pattern;
        std::vector<ArchiveEntry> entries;
        for (int i = 0; i < files; ++i) {
            // The test for 3 wins over the one for 7: file 21 goes to Wav/, file 7 to midi/, file
            // 1 to neither.
            std::string folder = i % 3 == 0 ? "Wav/" : i % 7 == 0 ? "midi/" : "";
            entries.push_back({ArchiveNamePrefix + folder + "file" + std::to_string(i) + ".bmp",
                               Plain(size_t(500 + (i * 97) % 4000))});
        }
        std::vector<unsigned char> image;
        std::string error;
        std::filesystem::create_directories(root / "bin");
        if (BuildArchive(entries, BenchContext(), image, error))
            WriteFileAtomically((root / "bin" / "data.dat").c_str(), image.data(), image.size());
        platform::SetExeFolderForTests((root / "bin").string());
    }

    ~BenchArchive()
    {
        platform::SetExeFolderForTests("");
        // The error_code overload reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
};

void BM_ArchiveOpen(benchmark::State &state)
{
    // Static, because the library may call this function several times while settling the
    // iteration count; the archive is built only once.
    static BenchArchive archive(300);
    for (auto _ : state) {
        LDataFile data;
        bool opened = data.Open("data.dat", BenchKey);
        if (!opened) {
            state.SkipWithError("archive did not open");
            break;
        }
        benchmark::DoNotOptimize(opened);
    }
}

} // namespace

BENCHMARK(BM_EncipherBuffer)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_OpenSslEncipher)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_DecipherBuffer)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_OpenSslDecipher)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ArchiveOpen)->Unit(benchmark::kMicrosecond);
