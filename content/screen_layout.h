#pragma once
// Where the play scene's interface stands on a canvas of a given shape: the wide layout of a
// desktop window, a tighter one for a landscape phone, a compact one for a short landscape
// phone, and a portrait one.
#include <glm/glm.hpp>

#include "engine/runtime.h"

namespace pw::scene {

enum class ScreenForm { Wide, TightWide, CompactWide, Portrait };
ScreenForm screenForm(glm::vec2 canvasSize);

// Places every element of the interface (found by name under the canvas) for that size.
// Elements that are missing are skipped.
void layOutUi(SceneObject& canvas, glm::vec2 canvasSize);

// On the canvas: lays the interface out again whenever the canvas changes size (a window
// resized, a phone turned), after the frame's other ticks so that the picture drawn next
// already shows the new places.
class ScreenLayout : public Behaviour {
public:
    void lateFrameTick() override;
    void apply();  // lays out for the canvas's size now

private:
    glm::vec2 laidOut_{0.0f};
};

}  // namespace pw::scene
