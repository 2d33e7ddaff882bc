// Any bytes as settings.json: loading never crashes, a good file gives exactly its values,
// the bytes are never lost (kept in place or moved aside whole), and each warning is one line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/file_settings.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz_settings: %s\n", what.c_str());
    std::abort();
}

// One folder for the whole run, removed when the fuzzer exits.
struct WorkDir {
    std::string path;
    WorkDir() {
        std::string tmpl = (fs::temp_directory_path() / "fuzz-settings-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) broken("cannot make a temporary directory");
        path = tmpl;
    }
    ~WorkDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string& workDir() {
    static const WorkDir dir;
    return dir.path;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a file that the game may use as it is holds: an object of 32-bit integers whose
// "version" is not above the game's.
bool goodFile(const std::string& bytes, std::map<std::string, int32_t>& values) {
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    for (auto& [k, v] : j.items()) {
        if (!v.is_number_integer()) return false;
        if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                                   : (v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                      v.get<int64_t>() > std::numeric_limits<int32_t>::max()))
            return false;
        if (k == "version") {
            if (v.get<int64_t>() > pw::FileSettings::kVersion) return false;
        } else {
            values[k] = v.get<int32_t>();
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = workDir();
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(dir + "/settings.json", std::ios::binary);
        out << bytes;
    }

    std::vector<std::string> warnings;
    auto collect = [&](const std::string& line) { warnings.push_back(line); };
    pw::FileSettings first(dir, collect);
    for (const std::string& w : warnings)
        if (w.empty() || w.find('\n') != std::string::npos) broken("a warning that is not one line: " + w);

    std::map<std::string, int32_t> expected;
    if (goodFile(bytes, expected)) {
        if (first.all() != expected) broken("a good file did not load as its values");
        if (!warnings.empty()) broken("a warning about a good file: " + warnings.front());
        if (first.keptReadOnly()) broken("a good file was taken as read-only");
    }

    // The bytes are still there: as settings.json, or moved aside whole.
    bool kept = false;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename() != "settings.json.lock" && slurp(e.path()) == bytes) kept = true;
    if (!kept) broken("the file's bytes were lost");

    // Loading again finds what the first load left: the same values.
    warnings.clear();
    pw::FileSettings second(dir, collect);
    if (second.all() != first.all()) broken("a second load gave other values");
    return 0;
}
