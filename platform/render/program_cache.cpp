/*
 * Keeps linked GL programs on disk so that a later run can skip compiling them. keyFor turns the
 * two shader sources into the key that names the file for both load and store. The file also
 * carries a fingerprint of the driver and a checksum of the binary, and load hands nothing to the
 * driver until both match. Failures come back as false, leaving the caller to build from source.
 * The constructor asks GL about its driver, so the GL functions must be loaded first.
 */
#include "platform/render/program_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/render/gl.h"
#include "platform/hash.h"

namespace pw {

namespace {

constexpr char kMagic[8] = {'P', 'W', 'P', 'R', 'O', 'G', '1', '\0'};
constexpr size_t kHeader = 8 + 8 + 4 + 4 + 8;
// No program of this game comes near it; a larger file is not read at all.
constexpr size_t kMostBytes = 16u << 20;

template <typename T>
void put(std::vector<uint8_t>& out, T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}
template <typename T>
T get(const uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

std::string glString(GLenum name) {
    const GLubyte* s = gl::GetString ? gl::GetString(name) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

// An error left pending would be taken for that of a later call. The loop stops after 8 reads,
// since a lost context may go on reporting errors.
void clearErrors() {
    for (int i = 0; i < 8 && gl::GetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

std::vector<uint8_t> encodeProgramFile(const ProgramFile& file) {
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(kHeader + file.binary.size());
    // put writes as many bytes as its argument's type has, so the types here fix the layout
    // decodeProgramFile reads: driver at 8, format at 16, length at 20, checksum at 24, body at
    // 32.
    put(out, file.driver);
    put(out, file.format);
    put(out, uint32_t(file.binary.size()));
    put(out, fnv1a64(file.binary.data(), file.binary.size()));
    out.insert(out.end(), file.binary.begin(), file.binary.end());
    return out;
}

// out is written after the last check, so a false result leaves it as it was. The size test comes
// first and keeps the subtraction below from wrapping round.
bool decodeProgramFile(const std::vector<uint8_t>& bytes, ProgramFile& out) {
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    const uint8_t* at = bytes.data() + sizeof kMagic;
    const auto driver = get<uint64_t>(at);
    const auto format = get<uint32_t>(at + 8);
    const auto length = get<uint32_t>(at + 12);
    const auto sum = get<uint64_t>(at + 16);
    if (length == 0 || bytes.size() - kHeader != length) return false;
    const uint8_t* body = bytes.data() + kHeader;
    if (fnv1a64(body, length) != sum) return false;
    out.driver = driver;
    out.format = format;
    out.binary.assign(body, body + length);
    return true;
}

ProgramCache::ProgramCache(std::string dir) : dir_(std::move(dir)) {
    if (dir_.empty() || !gl::GetProgramBinary || !gl::ProgramBinary || !gl::GetIntegerv) return;
    GLint formats = 0;
    gl::GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    clearErrors();
    if (formats <= 0) return;
    // The driver checks its own binaries too; this keeps another driver's from reaching it.
    std::string who;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) who += glString(name) + '\n';
    driver_ = fnv1a64(who.data(), who.size());
    usable_ = true;
}

std::string ProgramCache::keyFor(const std::string& vertexSource, const std::string& fragmentSource) {
    // The zero byte keeps the sources ab and c apart from a and bc. The driver is not part of the
    // key: another driver's file is refused by load and replaced by the next store.
    const uint64_t h = fnv1a64(fragmentSource.data(), fragmentSource.size(),
                               fnv1a64("\0", 1, fnv1a64(vertexSource.data(), vertexSource.size())));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string ProgramCache::pathFor(const std::string& key) const { return dir_ + "/" + key + ".prog"; }

bool ProgramCache::load(unsigned program, const std::string& key) {
    if (!usable_ || !program) return false;
    FILE* f = std::fopen(pathFor(key).c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    if (size > 0 && size_t(size) <= kMostBytes && std::fseek(f, 0, SEEK_SET) == 0) {
        bytes.resize(size_t(size));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
    // After a failed read or for a file over the limit, bytes is empty here and decodeProgramFile
    // turns it down, so one fclose serves every case.
    std::fclose(f);
    ProgramFile file;
    if (!decodeProgramFile(bytes, file) || file.driver != driver_) return false;
    gl::ProgramBinary(program, GLenum(file.format), file.binary.data(), GLsizei(file.binary.size()));
    GLint ok = 0;
    gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
    clearErrors();
    if (!ok) return false;
    ++loaded_;
    return true;
}

bool ProgramCache::store(unsigned program, const std::string& key) {
    if (!usable_ || !program) return false;
    GLint length = 0;
    gl::GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || size_t(length) > kMostBytes) {
        clearErrors();
        return false;
    }
    ProgramFile file;
    file.driver = driver_;
    file.binary.resize(size_t(length));
    GLsizei got = 0;
    GLenum format = 0;
    gl::GetProgramBinary(program, length, &got, &format, file.binary.data());
    if (gl::GetError() != GL_NO_ERROR || got <= 0) {
        clearErrors();
        return false;
    }
    file.binary.resize(size_t(got));
    file.format = format;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    // Written under a name of this process's own and then renamed, so that a reader finds the old
    // file or the whole new one, not half of it.
    const std::string path = pathFor(key), temp = path + ".tmp" + std::to_string(::getpid());
    const std::vector<uint8_t> bytes = encodeProgramFile(file);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write; it can fail too, when the last
    // buffered bytes cannot be written.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    ++stored_;
    return true;
}

}  // namespace pw
