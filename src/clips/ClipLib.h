#pragma once

#include "clips/ClipTable.h"
#include "clips/LClip.h"

#include <map>
#include <memory>

// Hands out clips by clip table row. Rows marked Preload are decoded once
// and kept as prototypes; Load returns copies of them that share the pixels.
// Other rows are read from the archive each time they are asked for, unless
// a cached row names the same picture. A picture that cannot be read, or
// whose size does not fit its row, is fatal.
class ClipLib {
public:
    // Receives the text of a fatal load error. The default writes it as a
    // line to standard output and ends the program with exit code -1; a
    // replacement that returns makes the failing Load return null.
    using FailureHook = void (*)(const char *message);

    // The game's table with the sizes its pictures must have.
    ClipLib();
    // Pictures read for the table's rows must hold their frames side by
    // side and match the fits given for their rows.
    ClipLib(const ClipDesc *table, int rowCount, int initCount, const ClipFit *fits = nullptr, int fitCount = 0);
    ~ClipLib();
    ClipLib(const ClipLib &) = delete;
    ClipLib &operator=(const ClipLib &) = delete;

    // Empties the cache and examines the first rows at once; the rest are
    // left to LoadNext. Always true.
    bool Init();
    // Examines one more row; returns the percentage of rows examined so far
    // (100 once every row has been).
    int LoadNext();
    bool IsDone() const { return done != 0; }
    // The percentage LoadNext last reported.
    int Percent() const;

    // A new clip of the row, owned by the caller; deep as in LClip::Clone.
    LClip *Load(int row, bool deep);
    // The cached prototype of a kept row, or null when it is not (yet)
    // cached. It stays the library's; callers only read it.
    const LClip *Get(int row) const;
    LClip *Load(ClipRow row, bool deep) { return Load(Index(row), deep); }
    const LClip *Get(ClipRow row) const { return Get(Index(row)); }
    // Destroys every prototype.
    void Clear();

    // Points the library at another table (tests); clears the cache.
    void UseTable(const ClipDesc *table, int rowCount, int initCount, const ClipFit *fits = nullptr, int fitCount = 0);
    int RowCount() const { return rowCount; }
    const ClipDesc &Row(int row) const { return table[row]; }
    const ClipDesc &Row(ClipRow row) const { return table[Index(row)]; }

    // Replaces the fatal-error hook; null restores the default. Returns the
    // previous hook.
    static FailureHook SetFailureHook(FailureHook hook);
    static void DefaultFailure(const char *message);

private:
    void Fail(const char *file);
    // Reads the row's picture (and mask) into clip; false (logged) when it
    // cannot be read or is larger than the row's frames.
    bool LoadPicture(int row, LClip &clip) const;
    void ApplyRow(LClip &clip, const ClipDesc &desc);
    // False (logged) when the picture just read for row does not fit it.
    bool Fits(int row, const LClip &clip) const;

    const ClipDesc *table;
    int rowCount;
    int initCount;
    const ClipFit *fits;
    int fitCount;
    int32_t nextRow = 0;
    std::map<int, std::unique_ptr<LClip>> cache;
    uint8_t done = 0;
};

extern ClipLib ClipLibrary;
