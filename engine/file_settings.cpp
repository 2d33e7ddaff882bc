#include "file_settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pw {

namespace {

using nlohmann::json;

// A settings file is a handful of numbers; anything this big is not ours.
constexpr size_t kMaxFileSize = 1 << 20;

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::string timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A name beside `base` that is not taken yet: base, then base-2, base-3, ...
std::string freeName(const std::string& base) {
    if (!exists(base)) return base;
    for (int i = 2;; ++i) {
        std::string p = base + "-" + std::to_string(i);
        if (!exists(p)) return p;
    }
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Writes and syncs a whole new file; on failure removes it and says why. It never opens a
// file that exists: a name still in use stays whoever's it is.
bool writeFileSynced(const std::string& p, const std::string& text, std::string& reason) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = errnoText(p);
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) reason = errnoText(p);
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errnoText(p);
    }
    if (!ok) ::unlink(p.c_str());
    return ok;
}

bool readFile(const std::string& p, std::string& text, int& err) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
        if (text.size() > kMaxFileSize) {
            err = EFBIG;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

void syncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems refuse; the rename has happened either way
    ::close(fd);
}

// The lock files this process holds, with the number of stores using each.
struct HeldLock {
    uint64_t dev, ino;
    int fd;
    int users;
};
std::vector<HeldLock>& heldLocks() {
    static std::vector<HeldLock> held;
    return held;
}
std::mutex& heldLocksMutex() {
    static std::mutex m;
    return m;
}

bool int32Value(const json& v, int32_t& out) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int32_t>::max())) return false;
        out = int32_t(u);
        return true;
    }
    if (v.is_number_integer()) {
        int64_t s = v.get<int64_t>();
        if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max()) return false;
        out = int32_t(s);
        return true;
    }
    return false;
}

}  // namespace

FileSettings::FileSettings(std::string dir, Warning warn, bool ownedElsewhere)
    : dir_(std::move(dir)), warn_(std::move(warn)) {
    if (dir_.empty()) dir_ = ".";
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    path_ = dir_ + "/settings.json";
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);  // a failure shows at the first write
    if (ownedElsewhere) usedByAnother_ = true;
    else lock();
    if (usedByAnother_) {
        readOnly_ = true;
        say(usedByAnotherCopyLine());
        loadWithoutWriting();
        return;
    }
    if (holdsLock_) removeLeftovers();
    load();
}

FileSettings::~FileSettings() {
    if (!holdsLock_) return;
    std::lock_guard<std::mutex> guard(heldLocksMutex());
    auto& held = heldLocks();
    for (auto it = held.begin(); it != held.end(); ++it) {
        if (it->dev != lockDev_ || it->ino != lockIno_) continue;
        if (--it->users == 0) {
            ::close(it->fd);  // closing drops the lock
            held.erase(it);
        }
        return;
    }
}

FileSettings::FileSettings(FileSettings&& o) noexcept
    : dir_(std::move(o.dir_)),
      path_(std::move(o.path_)),
      warn_(std::move(o.warn_)),
      values_(std::move(o.values_)),
      readOnly_(o.readOnly_),
      usedByAnother_(o.usedByAnother_),
      holdsLock_(std::exchange(o.holdsLock_, false)),
      lockDev_(o.lockDev_),
      lockIno_(o.lockIno_),
      tempCount_(o.tempCount_),
      saveFailing_(o.saveFailing_) {}

void FileSettings::lock() {
    // A lock file that cannot be made (a read-only folder, no folder) leaves the store
    // unlocked: its writes fail as well, and say so once.
    const std::string p = lockPath();
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);  // one left by another user
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    std::lock_guard<std::mutex> guard(heldLocksMutex());
    auto& held = heldLocks();
    for (HeldLock& h : held) {
        if (h.dev != uint64_t(st.st_dev) || h.ino != uint64_t(st.st_ino)) continue;
        ::close(fd);  // this process holds it already
        ++h.users;
        holdsLock_ = true;
        lockDev_ = h.dev;
        lockIno_ = h.ino;
        return;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        held.push_back({uint64_t(st.st_dev), uint64_t(st.st_ino), fd, 1});
        holdsLock_ = true;
        lockDev_ = uint64_t(st.st_dev);
        lockIno_ = uint64_t(st.st_ino);
        return;
    }
    if (errno == EWOULDBLOCK) usedByAnother_ = true;
    // Otherwise a file system without locks: go on as before, unlocked.
    ::close(fd);
}

void FileSettings::removeLeftovers() {
    // Temporary files of a run that was killed while it saved. Only the lock's holder may
    // remove them: another copy's would be in use.
    const std::string file = std::filesystem::path(path_).filename().string();
    const std::string ours = file + ".tmp", oursBak = file + ".bak.tmp";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(ours, 0) != 0 && name.rfind(oursBak, 0) != 0) continue;
        std::error_code sec;
        if (it->symlink_status(sec).type() == std::filesystem::file_type::regular) ::unlink(it->path().c_str());
    }
}

std::string FileSettings::usedByAnotherCopyLine() const {
    if (!usedByAnother_) return {};
    return "settings: another copy of the game is using the progress in " + dir_ + "; playing on without saving";
}

std::string FileSettings::tempName(const std::string& base) {
    return base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++tempCount_);
}

std::string FileSettings::defaultDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pondwords";  // relative values are to be ignored
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/pondwords";
    return {};
}

void FileSettings::say(const std::string& line) const {
    if (warn_)
        warn_(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

FileSettings::Load FileSettings::parseFile(const std::string& file, std::map<std::string, int32_t>& out,
                                           std::string& reason, int& version) const {
    out.clear();
    version = kVersion;
    std::string text;
    int err = 0;
    if (!readFile(file, text, err)) {
        if (err == ENOENT || err == ENOTDIR) return Load::Missing;  // no file, or no directory yet
        reason = std::strerror(err);
        // Too big, or a folder: what is there is not a settings file. Anything else (no
        // permission, an I/O error) says nothing about the bytes, which may be good.
        return err == EFBIG || err == EISDIR ? Load::Bad : Load::Unreadable;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        reason = "empty file";
        return Load::Bad;
    }
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        reason = "not valid JSON";
        return Load::Bad;
    }
    if (!j.is_object()) {
        reason = "not a JSON object";
        return Load::Bad;
    }
    if (auto it = j.find("version"); it != j.end()) {
        int32_t v = 0;
        if (!int32Value(*it, v)) {
            reason = "\"version\" is not an integer";
            return Load::Bad;
        }
        version = v;
        if (v > kVersion) {
            // Not ours to judge: take what we understand, touch nothing.
            for (auto& [k, val] : j.items()) {
                int32_t x = 0;
                if (k != "version" && int32Value(val, x)) out[k] = x;
            }
            return Load::Newer;
        }
    }
    for (auto& [k, val] : j.items()) {
        if (k == "version") continue;
        int32_t x = 0;
        if (!int32Value(val, x)) {
            reason = "the value of " + json(k).dump(-1, ' ', false, json::error_handler_t::replace) +
                     " is not a 32-bit integer";
            out.clear();
            return Load::Bad;
        }
        out[k] = x;
    }
    return Load::Good;
}

bool FileSettings::moveAside(const std::string& suffix, std::string& movedTo, std::string& reason) {
    movedTo = freeName(path_ + suffix);
    if (::rename(path_.c_str(), movedTo.c_str()) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    syncDir(dir_);
    return true;
}

void FileSettings::loadWithoutWriting() {
    // The holder of the folder deals with a damaged or missing file; this copy only reads.
    std::string reason;
    int version = kVersion;
    const Load l = parseFile(path_, values_, reason, version);
    if (l == Load::Good || l == Load::Newer) return;
    const Load b = parseFile(backupPath(), values_, reason, version);
    if (b != Load::Good && b != Load::Newer) values_.clear();
}

void FileSettings::load() {
    std::string reason;
    int version = kVersion;
    const std::string bak = backupPath();
    switch (parseFile(path_, values_, reason, version)) {
        case Load::Good: return;
        case Load::Newer:
            readOnly_ = true;
            say("settings: " + path_ + " was written by a newer version (" + std::to_string(version) +
                "); playing with its values, changes are not saved");
            return;
        case Load::Unreadable: {
            // Not damaged, only out of reach (say, left owned by root): it stays where it is and
            // nothing is written beside it, since the next save would rotate it into the backup.
            readOnly_ = true;
            std::string line = "settings: cannot read " + path_ + " (" + reason + "); left as it is";
            std::string bakReason;
            const Load b = parseFile(bak, values_, bakReason, version);
            if (b == Load::Good || b == Load::Newer) {
                line += "; playing with the backup " + bak;
            } else {
                values_.clear();
                line += "; playing afresh";
            }
            say(line + ", changes are not saved");
            return;
        }
        case Load::Missing: {
            std::string bakReason;
            const Load b = parseFile(bak, values_, bakReason, version);
            if (b == Load::Missing) return;  // a first run
            if (b == Load::Good || b == Load::Newer) {
                std::string line = "settings: " + path_ + " is missing; using the backup " + bak;
                if (b == Load::Newer) {
                    readOnly_ = true;
                    line += ", written by a newer version (" + std::to_string(version) + "); changes are not saved";
                }
                say(line);
                // In place again now, so that the next save keeps it as the backup.
                std::string ignored;
                if (!readOnly_) save(ignored);
                return;
            }
            values_.clear();
            std::string line = "settings: " + path_ + " is missing and the backup " + bak;
            if (b == Load::Unreadable) {
                // The second save would replace the backup: keep away from it.
                readOnly_ = true;
                say(line + " cannot be read (" + bakReason + "); left as it is; playing afresh, changes are not saved");
                return;
            }
            line += " is unusable (" + bakReason + ")";
            const std::string aside = freeName(bak + ".corrupt-" + timestamp());
            if (::rename(bak.c_str(), aside.c_str()) == 0) {
                syncDir(dir_);
                line += "; moved it to " + aside;
            } else {
                readOnly_ = true;
                line += " and could not be moved aside (" + std::string(std::strerror(errno)) + "); progress is not saved";
            }
            say(line + "; starting afresh");
            return;
        }
        case Load::Bad: break;
    }

    std::string line = "settings: " + path_ + " is unreadable (" + reason + ")";
    std::string aside, why;
    bool moved = moveAside(".corrupt-" + timestamp(), aside, why);
    if (moved) {
        line += "; moved it to " + aside;
    } else {
        // Writing over it would lose it; stay in memory until it can be moved.
        readOnly_ = true;
        line += " and could not be moved aside (" + why + "); progress is not saved";
    }

    std::string bakReason;
    int bakVersion = kVersion;
    Load b = parseFile(bak, values_, bakReason, bakVersion);
    if (b == Load::Good || b == Load::Newer) {
        line += "; using the backup " + bak;
        if (b == Load::Newer) readOnly_ = true;
    } else {
        values_.clear();
        if (b == Load::Missing)
            line += "; no backup " + bak;
        else if (b == Load::Unreadable) {
            line += "; cannot read the backup " + bak + " (" + bakReason + "), so nothing is saved";
            readOnly_ = true;  // a save would rotate the backup away
        } else
            line += "; the backup " + bak + " is unusable too (" + bakReason + ")";
        line += "; starting afresh";
    }
    say(line);
    // Put the backup's values back in place now, so the next run finds them.
    if (moved && !readOnly_ && !values_.empty()) {
        std::string ignored;
        save(ignored);
    }
}

int32_t FileSettings::readInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void FileSettings::writeInt(const std::string& key, int32_t value) {
    values_[key] = value;
    if (readOnly_) return;
    std::string reason;
    if (save(reason)) {
        saveFailing_ = false;
    } else if (!saveFailing_) {
        saveFailing_ = true;
        say("could not save progress: " + reason);
    }
}

bool FileSettings::save(std::string& reason) {
    json j = json::object();
    j["version"] = kVersion;
    for (auto& [k, v] : values_) j[k] = v;
    const std::string text = j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    // A name of this process's own: a save never writes into a file someone else is writing.
    std::string tmp = tempName(path_);
    for (int tries = 1; !writeFileSynced(tmp, text, reason); ++tries) {
        if (errno != EEXIST || tries == 8) return false;
        tmp = tempName(path_);
    }

    if (exists(path_)) {
        // Keep the current good file as the backup: a hard link costs nothing; a copy where
        // the file system has no links. Either way it replaces the old backup atomically.
        const std::string bak = backupPath(), bakTmp = tempName(bak);
        bool ok = ::link(path_.c_str(), bakTmp.c_str()) == 0;
        if (!ok) {
            std::string current;
            int err = 0;
            std::string ignored;
            ok = readFile(path_, current, err) && writeFileSynced(bakTmp, current, ignored);
        }
        if (ok) ::rename(bakTmp.c_str(), bak.c_str());
        // Gone after a rename, except when the backup already was this very file (a run
        // killed between its two renames leaves them linked): then rename does nothing.
        ::unlink(bakTmp.c_str());
        // Without a fresh backup the rename below is still atomic, so go on.
    }

    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        reason = errnoText(path_);
        ::unlink(tmp.c_str());
        return false;
    }
    syncDir(dir_);
    return true;
}

std::string FileSettings::resetProgress() {
    values_.clear();
    saveFailing_ = false;
    if (usedByAnother_)
        return "settings: another copy of the game is using the progress in " + dir_ +
               "; it is not reset, and this copy plays afresh without saving";
    readOnly_ = false;
    const std::string bak = backupPath();
    if (!exists(path_) && !exists(bak)) return "settings: no stored progress in " + dir_ + " to reset";
    const std::string ts = timestamp();
    std::string line = "settings: progress reset";
    if (exists(path_)) {
        std::string moved, why;
        if (moveAside(".reset-" + ts, moved, why))
            line += "; the old progress is in " + moved;
        else
            line += "; could not move " + path_ + " (" + why + ")";
    }
    // A stale backup would bring the old progress back after a damaged file.
    if (exists(bak)) {
        std::string movedBak = freeName(path_ + ".reset-" + ts + ".bak");
        if (::rename(bak.c_str(), movedBak.c_str()) == 0) line += ", its backup in " + movedBak;
        syncDir(dir_);
    }
    return line;
}

}  // namespace pw
