#pragma once
// The pond's water surface as a flip-book of textures on its shared material.
#include <vector>

#include "engine/material.h"
#include "engine/runtime.h"

namespace pw {

class Water : public Behaviour {
public:
    // ---- fields, in declared order ----
    std::vector<Sprite> waters;         // the frames, in playing order
    std::vector<MaterialRef> watersM;   // only its count is used: frames in one cycle

private:
    int indx = 0;

public:
    void firstFrame() override;

private:
    Routine redFraming();

    friend struct WaterProbe;
};

struct WaterProbe {
    static int indx(const Water& w) { return w.indx; }
};

}  // namespace pw
