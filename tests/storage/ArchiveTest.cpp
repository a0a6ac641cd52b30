/*
 * Packs a small set of files into an archive on disk, opens it with LDataFile and checks that
 * names, sizes and bytes come back unchanged. Other tests damage the header, the table or a single
 * record and check whether the reader turns to the loose files or skips just that record. The
 * fixture writes its files under "src" for the packer or under "200" as loose files, and the same
 * helpers read both. TableOf and RewriteTable decipher and re-encipher the table, so a test can
 * change one field and still leave a valid checksum.
 */
#include "base/Platform.h"
#include "base/Random.h"
#include "storage/ArchiveFormat.h"
#include "storage/ArchiveWriter.h"
#include "storage/LDataFile.h"

#include "storage/StorageTestFolder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Packing, opening and the table helpers share this key; a test that wants a failure passes
// another one.
const char *const Key = "RainbowDrops";

BlowfishContext KeyContext(const char *key = Key)
{
    BlowfishContext ctx;
    SetKey(ctx, key);
    return ctx;
}

// The bytes depend on position and seed, so a mixed-up file or a shifted read shows. The XOR is
// needed because i * 131 repeats in its low byte every 256 steps: with seed 1, index 0 gives 17
// and index 256 would give 17 again, but the XOR with 1 makes it 16.
std::vector<unsigned char> Pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + seed * 17) ^ (i >> 8));
    return bytes;
}

// The records of an archive image, deciphered, and written back in place.
std::vector<TYPE_FILE_INFO> TableOf(const std::vector<unsigned char> &image)
{
    // The first header word is the length of the enciphered table frame and the second the number
    // of records; the frame starts right after the header.
    int framed = static_cast<int>(LoadLittle(image.data()));
    int count = static_cast<int>(LoadLittle(image.data() + 4));
    // The frame is longer than its records by padding and trailer, so a buffer of the framed
    // length has room for the deciphered blocks.
    std::vector<unsigned char> plain(static_cast<size_t>(framed));
    // The deciphered length must be exactly count records. This has to be EXPECT_EQ, because the
    // ASSERT macros return without a value and so need a void function.
    EXPECT_EQ(DecipherBuffer(image.data() + ArchiveHeaderSize, framed, plain.data(), framed, KeyContext()),
              count * ArchiveRecordSize);
    std::vector<TYPE_FILE_INFO> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        DecodeRecord(plain.data() + i * ArchiveRecordSize, records[size_t(i)]);
    return records;
}

// Puts changed records back under a valid checksum, so that a test reaches the reader's checks on
// single records and not those on the table frame. The header is left alone, so the number of
// records must not change: the new frame has to fill exactly the framed length already stored
// there.
void RewriteTable(std::vector<unsigned char> &image, const std::vector<TYPE_FILE_INFO> &records)
{
    std::vector<unsigned char> plain(records.size() * ArchiveRecordSize);
    for (size_t i = 0; i < records.size(); ++i)
        EncodeRecord(records[i], plain.data() + i * ArchiveRecordSize);
    int framed = static_cast<int>(LoadLittle(image.data()));
    ASSERT_EQ(
        EncipherBuffer(plain.data(), int(plain.size()), image.data() + ArchiveHeaderSize, framed, KeyContext(), false),
        framed);
}

// Holds the test files and the steps the tests share. The map covers the edge cases they lean on:
// an empty file, a 64-byte file that fills its cipher blocks exactly, two names that differ only
// in case (and need a case-sensitive file system to exist side by side), and midi2.txt, which
// begins like the midi folder but lacks its slash.
class ArchiveTest : public StorageTestFolder {
protected:
    // The fixture resources, by path below the resource folder.
    std::map<std::string, std::vector<unsigned char>> files = {
        {"ver.txt", Bytes("1.0.0")},       {"icon.bmp", Pattern(1000, 1)},
        {"block.bin", Pattern(64, 2)},     {"empty.txt", {}},
        {"Case.txt", Bytes("upper")},      {"case.txt", Bytes("lower")},
        {"Wav/drop.wav", Pattern(333, 3)}, {"midi/one.mid", Pattern(20, 4)},
        {"midi/two.mid", Pattern(21, 5)},  {"midi2.txt", Bytes("not music")},
    };

    // The same files serve as packer input in "src" and as loose files in "200", the folder that
    // names beginning with "../200/" lead to.
    void WriteFixture(const std::string &folder)
    {
        for (const auto &file : files)
            WriteBytes((root / folder / file.first).string(), file.second);
    }

    // A failed ASSERT in here ends only this method; the calling test carries on without a good
    // data.dat.
    void Pack()
    {
        WriteFixture("src");
        std::string error;
        ASSERT_TRUE(PackFolder((root / "src").string(), Bin("data.dat"), Key, error)) << error;
    }

    // Opens data.dat and returns what the archive printed on standard output.
    std::string OpenCapturing(LDataFile &data, bool expected, const char *key = Key)
    {
        // The capture starts before Open so that its messages are caught; data stays open for the
        // reads that follow.
        testing::internal::CaptureStdout();
        EXPECT_EQ(data.Open("data.dat", key), expected);
        return testing::internal::GetCapturedStdout();
    }

    // Checks the ownership rule of ReadFileAlloc on both outcomes: a result of 0 or more comes
    // with a buffer, even for the empty file, and a negative result leaves the pointer null. The
    // bytes are copied out before the buffer is released.
    static std::vector<unsigned char> ReadAlloc(LDataFile &data, const std::string &name, int &result)
    {
        unsigned char *buffer = nullptr;
        result = data.ReadFileAlloc(name.c_str(), buffer);
        std::vector<unsigned char> bytes;
        if (result >= 0) {
            EXPECT_NE(buffer, nullptr);
            bytes.assign(buffer, buffer + result);
        } else {
            EXPECT_EQ(buffer, nullptr);
        }
        LDataFile::FreeBuffer(buffer);
        return bytes;
    }

    // Asks for the size of each file and reads it once, by its archive name. It does not look at
    // where the bytes come from, so the archive and the loose files are held to the same results.
    void ExpectEveryFile(LDataFile &data)
    {
        for (const auto &file : files) {
            const std::string name = ArchiveNamePrefix + file.first;
            SCOPED_TRACE(name);
            EXPECT_EQ(data.FileSize(name.c_str()), int(file.second.size()));
            int result = 0;
            EXPECT_EQ(ReadAlloc(data, name, result), file.second);
            EXPECT_EQ(result, int(file.second.size()));
        }
    }
};

} // namespace

TEST_F(ArchiveTest, ReadsEveryPackedFileBack)
{
    Pack();
    LDataFile data;
    EXPECT_EQ(OpenCapturing(data, true), "");
    EXPECT_TRUE(data.ArchiveMode());
    ExpectEveryFile(data);
    // An unknown name gives -1 from both calls, which keeps it apart from the 0 of an empty file.
    int result = 0;
    ReadAlloc(data, "../200/missing.txt", result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(data.FileSize("../200/missing.txt"), -1);
}

TEST_F(ArchiveTest, PackingIsSortedAndRepeatable)
{
    Pack();
    std::vector<unsigned char> first = ReadBytes(Bin("data.dat"));
    std::string error;
    // Packing the same folder twice must give identical bytes, so nothing that varies between runs
    // may enter the image.
    ASSERT_TRUE(PackFolder((root / "src").string(), Bin("again.dat"), Key, error)) << error;
    EXPECT_EQ(ReadBytes(Bin("again.dat")), first);
    // No temporary file may remain beside the finished archive.
    EXPECT_FALSE(std::filesystem::exists(Bin("data.dat.tmp")));

    LDataFile data;
    OpenCapturing(data, true);
    std::vector<std::string> expected;
    for (const auto &file : files)
        expected.push_back(ArchiveNamePrefix + file.first);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(data.ListFiles("*"), expected);
}

namespace {

// The hook is a plain function with no context argument, so its calls are gathered outside the
// test, which clears the list before it installs the hook.
std::vector<std::pair<std::string, long long>> reportedReads;

void NoteRead(const char *name, long long end)
{
    // The name is copied into a std::string, so the entry does not depend on how long the pointer
    // stays valid.
    reportedReads.emplace_back(name, end);
}

} // namespace

// The page reads its archive while it downloads: the files named first are
// laid out first, in that order (unknown and repeated names change
// nothing), while the table keeps its order and every file reads back; each
// read tells the hook where the file's bytes end.
TEST_F(ArchiveTest, FilesNamedFirstAreLaidOutFirstAndEachReadIsReported)
{
    WriteFixture("src");
    const std::vector<std::string> first = {"../200/midi/two.mid", "../200/unknown.txt", "../200/icon.bmp",
                                            "../200/midi/two.mid"};
    std::string error;
    ASSERT_TRUE(PackFolder((root / "src").string(), Bin("data.dat"), Key, error, first)) << error;

    std::vector<TYPE_FILE_INFO> table = TableOf(ReadBytes(Bin("data.dat")));
    // The names are taken while the table is still in its stored order; the sort by Start below
    // loses that order.
    std::vector<std::string> names;
    for (const TYPE_FILE_INFO &record : table)
        names.emplace_back(record.Name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Sorting by Start gives the order of the data. Even an empty file has a frame of 17 bytes, so
    // no two records should share a start.
    std::sort(table.begin(), table.end(),
              [](const TYPE_FILE_INFO &a, const TYPE_FILE_INFO &b) { return a.Start < b.Start; });
    std::vector<std::string> laidOut;
    for (const TYPE_FILE_INFO &record : table)
        laidOut.emplace_back(record.Name);
    // Files that were not named first must follow in table order: two.mid, icon.bmp, then the
    // other eight sorted by name.
    std::vector<std::string> rest(names);
    rest.erase(
        std::remove_if(rest.begin(), rest.end(),
                       [](const std::string &n) { return n == "../200/midi/two.mid" || n == "../200/icon.bmp"; }),
        rest.end());
    std::vector<std::string> expected = {"../200/midi/two.mid", "../200/icon.bmp"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(laidOut, expected);

    LDataFile data;
    OpenCapturing(data, true);
    EXPECT_EQ(data.ListFiles("*"), names);
    reportedReads.clear();
    platform::SetArchiveReadHook(NoteRead);
    ExpectEveryFile(data);
    // The hook is global and would otherwise go on filling the list during later tests.
    platform::SetArchiveReadHook(nullptr);
    // ExpectEveryFile calls FileSize as well as reading, so exactly one report per file also shows
    // that asking for a size is not reported.
    ASSERT_EQ(reportedReads.size(), files.size());
    for (const TYPE_FILE_INFO &record : table) {
        auto read = std::find_if(reportedReads.begin(), reportedReads.end(),
                                 [&record](const auto &r) { return r.first == record.Name; });
        // This must be an ASSERT, since the iterator is dereferenced on the next line.
        ASSERT_NE(read, reportedReads.end()) << record.Name;
        EXPECT_EQ(read->second, record.End) << record.Name;
    }
}

TEST_F(ArchiveTest, PackerListsAndExtractsWhatItPacked)
{
    Pack();
    std::vector<ArchiveEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadArchive(Bin("data.dat"), Key, entries, error)) << error;
    ASSERT_EQ(entries.size(), files.size());
    ASSERT_TRUE(ExtractArchive(Bin("data.dat"), Key, (root / "out").string(), error)) << error;
    // Extraction drops the "../200/" prefix and creates subfolders, so "../200/midi/one.mid" ends
    // up as out/midi/one.mid.
    for (const auto &file : files)
        EXPECT_EQ(ReadBytes((root / "out" / file.first).string()), file.second) << file.first;
    EXPECT_FALSE(ReadArchive(Bin("data.dat"), "wrong", entries, error));
}

TEST_F(ArchiveTest, ExtractRefusesNamesLeavingTheFolder)
{
    // BuildArchive takes entries directly, so the test can store a name without having such a file
    // on disk. Without its prefix the name is "../escape.txt", which leads from "out" to
    // root/escape.txt, the path checked below.
    std::vector<ArchiveEntry> entries = {{"../200/../escape.txt", Bytes("x")}};
    std::vector<unsigned char> image;
    std::string error;
    ASSERT_TRUE(BuildArchive(entries, KeyContext(), image, error));
    WriteBytes(Bin("data.dat"), image);
    EXPECT_FALSE(ExtractArchive(Bin("data.dat"), Key, (root / "out").string(), error));
    EXPECT_FALSE(std::filesystem::exists(root / "escape.txt"));
}

TEST_F(ArchiveTest, ZeroByteFileHasAFrameOfSeventeenBytes)
{
    Pack();
    LDataFile data;
    OpenCapturing(data, true);
    char buffer[32];
    // Zero plain bytes still take one block of 8 padding bytes and a trailer of 9, so 16 is too
    // small and 17 is enough. The result 0 is a successful read.
    EXPECT_EQ(data.ReadFile("../200/empty.txt", buffer, 16), -1);
    EXPECT_EQ(data.ReadFile("../200/empty.txt", buffer, 17), 0);
}

// The framed length, not the plain size, must fit the buffer.
TEST_F(ArchiveTest, RecordLargerThanTheCapacityIsSkipped)
{
    Pack();
    LDataFile data;
    OpenCapturing(data, true);
    std::vector<unsigned char> buffer(200);
    // 64 bytes fill eight blocks, yet a ninth of pure padding is added: 72 + 9 = 81. A capacity of
    // 80 is therefore refused, while 81 returns the plain size 64.
    const int framed = int(FramedSize(64));
    EXPECT_EQ(data.ReadFile("../200/block.bin", buffer.data(), 64), -1);
    EXPECT_EQ(data.ReadFile("../200/block.bin", buffer.data(), framed - 1), -1);
    EXPECT_EQ(data.ReadFile("../200/block.bin", buffer.data(), framed), 64);
    // Padding may follow the plain bytes in the buffer, so it is cut to 64 before the comparison.
    buffer.resize(64);
    EXPECT_EQ(buffer, files["block.bin"]);
}

TEST_F(ArchiveTest, NamesAreCaseSensitive)
{
    Pack();
    LDataFile data;
    OpenCapturing(data, true);
    int result = 0;
    EXPECT_EQ(ReadAlloc(data, "../200/Case.txt", result), Bytes("upper"));
    EXPECT_EQ(ReadAlloc(data, "../200/case.txt", result), Bytes("lower"));
    EXPECT_EQ(data.FileSize("../200/CASE.TXT"), -1);
}

TEST_F(ArchiveTest, ListFilesMatchesThePrefixBeforeTheLastStar)
{
    Pack();
    LDataFile data;
    OpenCapturing(data, true);
    const std::vector<std::string> midi = {"../200/midi/one.mid", "../200/midi/two.mid"};
    // The prefix ends in a slash, which keeps midi2.txt out. Text after the last star, such as
    // ".mid", does not narrow the list.
    EXPECT_EQ(data.ListFiles("../200/midi/*"), midi);
    EXPECT_EQ(data.ListFiles("../200/midi/*.mid"), midi);
    // Only the last star counts; an earlier one is part of the prefix.
    EXPECT_TRUE(data.ListFiles("../200/*/*").empty());
    // A pattern without a star filters nothing, even when it is the full name of one file.
    EXPECT_EQ(data.ListFiles("../200/midi/"), data.ListFiles("*"));
    EXPECT_EQ(data.ListFiles("../200/midi/one.mid").size(), files.size());
    EXPECT_TRUE(data.ListFiles("../300/*").empty());
}

TEST_F(ArchiveTest, MissingArchiveFallsBackToLooseFiles)
{
    WriteFixture("200");
    LDataFile data;
    EXPECT_EQ(OpenCapturing(data, false), "Error open file data.dat\n");
    EXPECT_FALSE(data.ArchiveMode());
    ExpectEveryFile(data);
    // Without an archive there is no table to list from, although the files themselves can be
    // read.
    EXPECT_TRUE(data.ListFiles("../200/midi/*").empty());
    std::vector<unsigned char> buffer(1000);
    // A loose file has no frame, so its plain size is capacity enough: 1000 works and 999 does
    // not.
    EXPECT_EQ(data.ReadFile("../200/icon.bmp", buffer.data(), 999), -1);
    EXPECT_EQ(data.ReadFile("../200/icon.bmp", buffer.data(), 1000), 1000);
    EXPECT_EQ(data.FileSize("../200/midi"), -1);
}

TEST_F(ArchiveTest, WrongKeyFallsBackToLooseFiles)
{
    // The archive is intact and the loose files are there too; the wrong key alone must make the
    // reader choose the loose ones.
    Pack();
    WriteFixture("200");
    LDataFile data;
    EXPECT_EQ(OpenCapturing(data, false, "NotTheTitle"),
              "Error decode. ReadLen/sizeof(TYPE_FILE_INFO) != FileNumbers\n");
    EXPECT_FALSE(data.ArchiveMode());
    ExpectEveryFile(data);
}

// Every kind of damage to the header or the table sends the reader to the
// loose files, and the log names the archive and what is wrong with it.
TEST_F(ArchiveTest, ADamagedArchiveIsNamedInTheLogBeforeTheLooseFilesAreRead)
{
    Pack();
    WriteBytes((root / "200" / "ver.txt").string(), Bytes("loose"));
    const std::vector<unsigned char> good = ReadBytes(Bin("data.dat"));
    const long long count = LoadLittle(&good[4]);
    const long long tableBytes = LoadLittle(&good[8]);
    const std::string decodeError = "Error decode. ReadLen/sizeof(TYPE_FILE_INFO) != FileNumbers\n";
    // output is the exact text expected on standard output. problem is compared only with the
    // start of what the log says after the archive's path, so it may stop early.
    struct Case {
        const char *what;
        std::function<void(std::vector<unsigned char> &)> damage;
        std::string output;
        std::string problem;
    };
    // The first six cases and the last expect nothing on standard output; the others expect the
    // decode error. Header words count as signed, so 0xFFFFFFF0 is reported as -16 and 0x80000000
    // as -2147483648.
    const Case cases[] = {
        {"no bytes", [](auto &image) { image.clear(); }, "", "is empty"},
        {"cut to 6 bytes", [](auto &image) { image.resize(6); }, "",
         "is 6 bytes long, shorter than its 12-byte header"},
        {"cut after the header", [](auto &image) { image.resize(ArchiveHeaderSize); }, "",
         "gives a table of " + std::to_string(tableBytes) + " bytes where 0 follow its header"},
        {"cut inside the table", [](auto &image) { image.resize(ArchiveHeaderSize + 40); }, "",
         "gives a table of " + std::to_string(tableBytes) + " bytes where 40 follow its header"},
        {"negative table bytes", [](auto &image) { StoreLittle(&image[8], 0xFFFFFFF0); }, "",
         "gives a table of -16 bytes"},
        {"huge table bytes", [](auto &image) { StoreLittle(&image[8], 0x7FFFFFF0); }, "",
         "gives a table of 2147483632 bytes"},
        {"negative file count", [](auto &image) { StoreLittle(&image[4], 0xFFFFFFFF); }, decodeError,
         "gives a negative number of files (-1)"},
        {"huge file count", [](auto &image) { StoreLittle(&image[4], 0x7FFFFFFF); }, decodeError,
         "gives 2147483647 files, which do not fit its table frame"},
        {"one file more", [](auto &image) { StoreLittle(&image[4], LoadLittle(&image[4]) + 1); }, decodeError,
         "gives " + std::to_string(count + 1) + " files, which do not fit its table frame"},
        {"one file less", [](auto &image) { StoreLittle(&image[4], LoadLittle(&image[4]) - 1); }, decodeError,
         "has a table of more than the " + std::to_string(count - 1) + " files its header gives"},
        {"negative frame length", [](auto &image) { StoreLittle(&image[0], 0x80000000); }, decodeError,
         "gives a table frame of -2147483648 bytes"},
        {"frame longer than the table", [](auto &image) { StoreLittle(&image[0], LoadLittle(&image[8]) + 8); },
         decodeError,
         "gives a table frame of " + std::to_string(tableBytes + 8) + " bytes, outside its "
             + std::to_string(tableBytes) + " table bytes"},
        {"frame shorter than a block", [](auto &image) { StoreLittle(&image[0], 9); }, decodeError,
         "gives a table frame of 9 bytes"},
        {"table block damaged", [](auto &image) { image[ArchiveHeaderSize + 5] ^= 0x40; }, decodeError,
         "has a table that does not decipher"},
        {"random bytes",
         [](auto &image) {
             // A fixed seed gives the same bytes in each run, so the expected message stays the
             // same.
             rnd::Reset(7);
             for (unsigned char &byte : image)
                 byte = static_cast<unsigned char>(rnd::Next());
         },
         "", "gives a table of "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> image = good;
        c.damage(image);
        WriteBytes(Bin("data.dat"), image);
        LDataFile data;
        // Standard error is captured here and standard output inside OpenCapturing; they are
        // separate streams, so the two captures can overlap.
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenCapturing(data, false), c.output);
        const std::string log = testing::internal::GetCapturedStderr();
        // Position 0 requires this message to be the first thing logged.
        EXPECT_EQ(0u, log.find("Error(LDataFile::Open): " + Bin("data.dat") + " " + c.problem)) << log;
        EXPECT_NE(std::string::npos, log.find("; the loose files are read instead\n")) << log;
        EXPECT_FALSE(data.ArchiveMode());
        EXPECT_EQ(data.FileSize("../200/ver.txt"), 5);
        EXPECT_TRUE(data.ListFiles("*").empty());
    }
    // The generator keeps its state between calls, so the seed set for the random bytes must not
    // carry over to later tests.
    rnd::Reset();
}

TEST_F(ArchiveTest, DamagedRecordsAreSkipped)
{
    Pack();
    const std::vector<unsigned char> good = ReadBytes(Bin("data.dat"));
    const std::vector<TYPE_FILE_INFO> table = TableOf(good);
    const std::string victim = "../200/icon.bmp";
    size_t index = 0;
    while (index < table.size() && victim != table[index].Name)
        ++index;
    ASSERT_LT(index, table.size());
    struct Case {
        const char *what;
        std::function<void(TYPE_FILE_INFO &)> damage;
    };
    const long long fileLength = static_cast<long long>(good.size());
    // icon.bmp has 1000 plain bytes and so a frame of 1017. End - Start - 9 is then 1008, the
    // length of the padded blocks, which a plain size cannot reach because there is at least one
    // padding byte. Taking 1 from Size gives 999, which disagrees with the 1000 in the frame's
    // trailer.
    const Case cases[] = {
        {"end before start", [](TYPE_FILE_INFO &r) { r.End = r.Start - 1; }},
        {"end beyond the file", [&](TYPE_FILE_INFO &r) { r.End = int32_t(fileLength + 1); }},
        {"negative start", [](TYPE_FILE_INFO &r) { r.Start = -8; }},
        {"huge size", [](TYPE_FILE_INFO &r) { r.Size = 0x7FFFFFF0; }},
        {"negative size", [](TYPE_FILE_INFO &r) { r.Size = -1; }},
        {"size beyond the frame", [](TYPE_FILE_INFO &r) { r.Size = r.End - r.Start - 9; }},
        {"wrong size", [](TYPE_FILE_INFO &r) { r.Size -= 1; }},
        {"frame shorter than a block",
         [](TYPE_FILE_INFO &r) {
             // Nine bytes have room for the trailer but for no block; the shortest frame is 17
             // bytes.
             r.End = r.Start + 9;
             r.Size = 0;
         }},
        {"data of another file", [](TYPE_FILE_INFO &r) { r.Start += 17; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> image = good;
        std::vector<TYPE_FILE_INFO> records = table;
        c.damage(records[index]);
        RewriteTable(image, records);
        WriteBytes(Bin("data.dat"), image);
        LDataFile data;
        // A bad record must not cost the whole archive: Open still succeeds, and ver.txt is read
        // below to show that its neighbours work.
        OpenCapturing(data, true);
        int result = 0;
        ReadAlloc(data, victim, result);
        EXPECT_EQ(result, -1);
        // 4096 bytes are more than the 1017 of the undamaged frame, so a lack of room cannot be
        // the reason for the -1.
        std::vector<unsigned char> buffer(4096);
        EXPECT_EQ(data.ReadFile(victim.c_str(), buffer.data(), int(buffer.size())), -1);
        EXPECT_EQ(ReadAlloc(data, "../200/ver.txt", result), Bytes("1.0.0"));
    }
}

TEST_F(ArchiveTest, UnterminatedNameIsSkipped)
{
    Pack();
    std::vector<unsigned char> image = ReadBytes(Bin("data.dat"));
    std::vector<TYPE_FILE_INFO> records = TableOf(image);
    // Filling the whole field leaves no terminating zero, so the name has no end within its
    // record.
    std::memset(records[0].Name, 'x', sizeof records[0].Name);
    RewriteTable(image, records);
    WriteBytes(Bin("data.dat"), image);
    LDataFile data;
    OpenCapturing(data, true);
    std::vector<std::string> names = data.ListFiles("*");
    EXPECT_EQ(names.size(), files.size() - 1);
    for (const std::string &name : names)
        EXPECT_LT(name.size(), size_t(ArchiveNameSize));
}

// Reads try every record of the name in table order; sizes come from the last.
TEST_F(ArchiveTest, DamagedDataFallsThroughToALaterRecordOfTheSameName)
{
    // The copies differ in length, 10 and 6 bytes, so a size or a read result tells which record
    // was used.
    std::vector<ArchiveEntry> entries = {{"../200/a.txt", Bytes("first copy")}, {"../200/a.txt", Bytes("second")}};
    std::vector<unsigned char> image;
    std::string error;
    ASSERT_TRUE(BuildArchive(entries, KeyContext(), image, error));
    const std::vector<TYPE_FILE_INFO> records = TableOf(image);

    WriteBytes(Bin("data.dat"), image);
    LDataFile intact;
    OpenCapturing(intact, true);
    int result = 0;
    EXPECT_EQ(ReadAlloc(intact, "../200/a.txt", result), Bytes("first copy"));
    EXPECT_EQ(intact.FileSize("../200/a.txt"), 6);

    // Changes one bit in the first enciphered block of the first copy. The table is untouched, so
    // the archive still opens and only that copy fails its checksum.
    image[size_t(records[0].Start) + 2] ^= 0x10;
    WriteBytes(Bin("data.dat"), image);
    LDataFile damaged;
    OpenCapturing(damaged, true);
    std::vector<unsigned char> buffer(64);
    // Both frames, 25 and 17 bytes, fit into 64, so the first copy is passed over for its damage
    // and not for its length.
    EXPECT_EQ(damaged.ReadFile("../200/a.txt", buffer.data(), 64), 6);
    buffer.resize(6);
    EXPECT_EQ(buffer, Bytes("second"));
}

TEST_F(ArchiveTest, EmptyFolderGivesAnEmptyArchive)
{
    std::filesystem::create_directories(root / "src");
    std::string error;
    ASSERT_TRUE(PackFolder((root / "src").string(), Bin("data.dat"), Key, error)) << error;
    // A table without records is still enciphered, so the smallest archive is the header and one
    // frame of minimum size.
    EXPECT_EQ(ReadBytes(Bin("data.dat")).size(), size_t(ArchiveHeaderSize + FrameMinSize));
    LDataFile data;
    OpenCapturing(data, true);
    EXPECT_TRUE(data.ListFiles("*").empty());
    // An empty source folder can be packed, but a folder that does not exist is an error.
    EXPECT_FALSE(PackFolder((root / "nothing").string(), Bin("data.dat"), Key, error));
}
