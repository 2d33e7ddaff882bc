#pragma once
// FNV-1a over bytes: names for cached files, and checksums that catch a damaged one.
#include <cstddef>
#include <cstdint>

namespace pw {

inline uint64_t fnv1a64(const void* data, size_t size, uint64_t hash = 14695981039346656037ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

}  // namespace pw
