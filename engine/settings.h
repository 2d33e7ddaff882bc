/*
 * Puts an abstract store between callers and the place where settings live; the in-memory version
 * keeps them in a map that lasts as long as the object.
 */
#pragma once
// Stored settings: 32-bit integers under string keys; an absent key reads as 0.
#include <cstdint>
#include <map>
#include <string>

namespace pw {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool hasKey(const std::string& key) const = 0;
    virtual int32_t readInt(const std::string& key) const = 0;
    virtual void writeInt(const std::string& key, int32_t value) = 0;
    virtual std::map<std::string, int32_t> all() const = 0;
};

class MemorySettings : public SettingsStore {
public:
    bool hasKey(const std::string& key) const override { return values_.count(key) > 0; }
    // Looks the key up without inserting it, so hasKey can still tell an absent key from a stored
    // 0.
    int32_t readInt(const std::string& key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void writeInt(const std::string& key, int32_t value) override { values_[key] = value; }
    // Returns a copy, so later writes do not change it.
    std::map<std::string, int32_t> all() const override { return values_; }

private:
    std::map<std::string, int32_t> values_;
};

}  // namespace pw
