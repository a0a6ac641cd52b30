#pragma once

#include "storage/AtomicFile.h"
#include "storage/Blowfish.h"

#include <string>
#include <utility>
#include <vector>

// An enciphered file of text key/value pairs (settings, saved games). Each
// saving component describes its state once, in one exchange function that
// calls the accessors with direction 1 to store and 0 to fetch.
//
// The plain image is the pair count as "%8d", then per pair the key length
// as "%8d", the key, the value length as "%8d" and the value; on disk it is
// framed by EncipherBuffer with mode 'n'.
class LProperties {
public:
    // The context that enciphers the files; it must outlive this object.
    explicit LProperties(const BlowfishContext &cipher = GlobalCipher);
    LProperties(BlowfishContext &&) = delete;
    LProperties(const LProperties &) = delete;
    LProperties &operator=(const LProperties &) = delete;

    // Begins saving to UserFilePath(name), or to UserFileFallbackPath(name),
    // logged, when that folder no longer takes it. The old file stays
    // untouched until Close replaces it in one step.
    bool Create(const char *name);
    // Reads ExePath(name) and replaces the pairs with its contents.
    bool Load(const char *name);
    // Finishes the file (writes it when begun by Create) and empties the
    // pairs. A failed write is logged; the old file is then kept.
    void Close();

    // The key is prefix + name. Direction 1 appends the pair, 0 fetches the
    // value of the first pair with that key (the value is kept when there is
    // none). Unless keepOk, ok is cleared when the result is false.
    bool ExchangeString(const char *prefix, const char *name, std::string &value, int direction, bool keepOk = false);
    bool ExchangeLong(const char *prefix, const char *name, long &value, int direction, bool keepOk = false);
    bool ExchangeInt(const char *prefix, const char *name, int &value, int direction, bool keepOk = false);
    // Stored as "1" or "0"; fetched as true exactly when the text is "1".
    bool ExchangeBool(const char *prefix, const char *name, bool &value, int direction, bool keepOk = false);
    // value points at two ints, stored as "%d %d"; on fetch an int that
    // cannot be scanned keeps its value.
    bool ExchangeIntPair(const char *prefix, const char *name, int *value, int direction, bool keepOk = false);

    // Clears ok for a value that is present but unusable, noting why.
    void Refuse(const std::string &why);

    // 1 after a successful Create or Load; cleared by fetches of missing keys
    // and by Refuse.
    int ok = 0;
    // Why the file is damaged, for the log: set by Load when the file does
    // not decipher or its pairs run past its end, by a fetch of a missing
    // key that clears ok, and by Refuse; the first reason is kept. Empty
    // after Create, and after Load of a sound file (or of none at all).
    std::string problem;
    // The file the last Load read or tried to read.
    const std::string &LoadedPath() const { return loadedPath; }

private:
    enum class Mode { Idle, Saving, Loaded };

    // The value text stored under key, or null.
    const std::string *Find(const std::string &key) const;
    // Stores or fetches text under prefix + name; the common part of every
    // accessor, including the update of ok.
    bool BeginElsewhere(const char *name);
    bool Exchange(const char *prefix, const char *name, std::string &text, int direction, bool keepOk);
    std::string BuildImage() const;
    void ParseImage(const unsigned char *image, size_t length);
    void NoteProblem(const std::string &why);

    const BlowfishContext &cipher;
    std::vector<std::pair<std::string, std::string>> pairs;
    Mode mode = Mode::Idle;
    AtomicFile output;
    std::string loadedPath;
};

// The one property file of the game, enciphered with GlobalCipher.
extern LProperties Properties;
