#pragma once
// One seeded generator for the whole runtime, so that a seed replays a run exactly.
// The mappings are written out rather than taken from <random>'s distributions, whose
// results differ between standard libraries.
#include <cstdint>
#include <random>

namespace pw {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed) {
        gen_.seed(seed);
        seed_ = seed;
    }
    uint64_t seed() const { return seed_; }

    // Uniform integer in [low, high); low when the range is empty.
    int range(int low, int high) {
        if (high <= low) return low;
        uint64_t span = uint64_t(int64_t(high) - int64_t(low));
        return int(int64_t(low) + int64_t(next() % span));
    }
    // Uniform float in [low, high], both ends included.
    float range(float low, float high) {
        double u = double(next() >> 11) / double((uint64_t(1) << 53) - 1);
        return float(double(low) + (double(high) - double(low)) * u);
    }
    double unit() { return double(next() >> 11) / double(uint64_t(1) << 53); }

private:
    uint64_t next() { return gen_(); }
    std::mt19937_64 gen_;
    uint64_t seed_ = 1;
};

}  // namespace pw
