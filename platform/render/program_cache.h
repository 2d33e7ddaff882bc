#pragma once
// Linked shader programs kept on disk between runs. A program loaded from its kept copy skips
// the driver's GLSL compiler, whose first use costs the start-up about 10 ms and several MB
// that stay allocated. A copy that this file's checks or the driver refuse (another driver,
// a damaged file) is built from source again and written anew.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pw {

// One kept program as stored: which driver made it, its binary format and the driver's bytes.
struct ProgramFile {
    uint64_t driver = 0;
    uint32_t format = 0;
    std::vector<uint8_t> binary;
};
std::vector<uint8_t> encodeProgramFile(const ProgramFile& file);
// False for anything but a whole, intact file of this layout.
bool decodeProgramFile(const std::vector<uint8_t>& bytes, ProgramFile& out);

class ProgramCache {
public:
    // Reads the current context's driver; dir empty, or a driver without program binaries,
    // keeps nothing.
    explicit ProgramCache(std::string dir);
    bool usable() const { return usable_; }
    // A program's name in the folder, from its two stages' whole sources.
    static std::string keyFor(const std::string& vertexSource, const std::string& fragmentSource);
    std::string pathFor(const std::string& key) const;
    // program: created, its attributes bound, not linked. True when it is now linked from
    // the kept copy.
    bool load(unsigned program, const std::string& key);
    // Keeps a linked program; written aside and renamed, so a reader never sees half a file.
    bool store(unsigned program, const std::string& key);
    int loaded() const { return loaded_; }
    int stored() const { return stored_; }

private:
    std::string dir_;
    uint64_t driver_ = 0;
    bool usable_ = false;
    int loaded_ = 0, stored_ = 0;
};

}  // namespace pw
