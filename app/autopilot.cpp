#include "autopilot.h"

namespace pw {

void Autopilot::steer(char letter) { steerLetter_ = letter; }
void Autopilot::stopSteering() { steerLetter_ = 0; }
void Autopilot::tick() {}

}  // namespace pw
