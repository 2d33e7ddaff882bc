#pragma once
// A record of ten voice clips, set in the scene; it has no operations of its own.
#include "engine/audio.h"
#include "engine/behaviour.h"

namespace pw {

class Voices : public Behaviour {
public:
    ClipRef laugh;
    ClipRef amazing;
    ClipRef byBy;
    ClipRef haveAniceDay;
    ClipRef kityKity;
    ClipRef relax;
    ClipRef seeYa;
    ClipRef singPinko;
    ClipRef singHamp;
    ClipRef keepCool;
};

}  // namespace pw
