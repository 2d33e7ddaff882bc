#pragma once
// Stored settings kept in <dir>/settings.json, written through at every change.
// A write goes to a temporary file that is synced and renamed over the real one, and the
// previous good file is kept as settings.json.bak, so a crash or a full disk never loses
// the last good progress. A damaged file is moved aside, never deleted.
// One copy of the game at a time owns the folder: it holds a lock on settings.json.lock
// for as long as a store of it lives (the kernel drops it when the process dies). A
// second copy reads the progress but never writes into the folder. Stores in one process
// share the lock: they are one copy of the game.
#include <functional>
#include <map>
#include <string>

#include "settings.h"

namespace pw {

class FileSettings : public SettingsStore {
public:
    static constexpr int kVersion = 1;
    using Warning = std::function<void(const std::string&)>;

    // Loads <dir>/settings.json (the directory is created when missing). Problems are
    // reported through `warn` (stderr when empty), one line each; the game always goes on.
    // `ownedElsewhere`: the caller knows another copy owns the folder (the browser's lock),
    // so this store behaves as when the folder's own lock is held by another.
    explicit FileSettings(std::string dir, Warning warn = {}, bool ownedElsewhere = false);
    ~FileSettings() override;
    FileSettings(FileSettings&& other) noexcept;
    FileSettings& operator=(FileSettings&&) = delete;
    FileSettings(const FileSettings&) = delete;
    FileSettings& operator=(const FileSettings&) = delete;

    // $XDG_DATA_HOME/pondwords, else ~/.local/share/pondwords; empty when neither is known.
    static std::string defaultDir();

    bool hasKey(const std::string& key) const override { return values_.count(key) > 0; }
    int32_t readInt(const std::string& key) const override;
    void writeInt(const std::string& key, int32_t value) override;
    std::map<std::string, int32_t> all() const override { return values_; }

    // Moves the file to settings.json.reset-<timestamp> (the backup likewise) and starts
    // afresh. Returns the line that says where the old progress went.
    std::string resetProgress();

    const std::string& path() const { return path_; }
    std::string backupPath() const { return path_ + ".bak"; }
    std::string lockPath() const { return dir_ + "/settings.json.lock"; }
    // Nothing is written: a file from a newer version or one that cannot be read (its values,
    // or the backup's, are used), or another copy of the game holds the folder.
    bool keptReadOnly() const { return readOnly_; }
    // Another running copy of the game holds the folder's lock.
    bool usedByAnotherCopy() const { return usedByAnother_; }
    // The one line that says so (empty when this copy holds the folder).
    std::string usedByAnotherCopyLine() const;
    void setWarning(Warning warn) { warn_ = std::move(warn); }

private:
    // Unreadable: the bytes could not be read (permissions, say), so nothing is known of them.
    enum class Load { Good, Missing, Bad, Newer, Unreadable };
    Load parseFile(const std::string& file, std::map<std::string, int32_t>& out, std::string& reason,
                   int& version) const;
    void lock();
    void removeLeftovers();
    void load();
    void loadWithoutWriting();
    std::string tempName(const std::string& base);
    bool moveAside(const std::string& suffix, std::string& movedTo, std::string& reason);
    bool save(std::string& reason);
    void say(const std::string& line) const;

    std::string dir_;
    std::string path_;
    Warning warn_;
    std::map<std::string, int32_t> values_;
    bool readOnly_ = false;
    bool usedByAnother_ = false;
    bool holdsLock_ = false;
    uint64_t lockDev_ = 0, lockIno_ = 0;  // the lock file, as the process's table knows it
    unsigned tempCount_ = 0;
    bool saveFailing_ = false;  // warned about a failed write; quiet until one succeeds
};

}  // namespace pw
