/*
 * Fills the shared Globals with the templates for letters and for the sparkle. Each template holds
 * a function that dresses a root object with its parts, and the dictionary's words decide how many
 * letter templates there are.
 */
#include "content/clips.h"
#include "content/scene_build.h"
#include "content/scene_effects.h"
#include "content/scene_layout.h"
#include "content/scene_names.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "game/dictionary.h"
#include "game/globals.h"
#include "game/letter_controller.h"

namespace pw::scene {

namespace {
// Bright letters, each its own hue, so that two different letters never look alike.
glm::vec4 letterColour(char c) {
    // 7 and 26 share no factor, so the 26 letters get 26 different hues, with neighbours far
    // apart: a is 0, b 7/26, e 28 % 26 = 2/26. Only 'a' to 'z' fit.
    const float h = float((c - 'a') * 7 % 26) / 26.0f;
    const glm::vec3 rgb = glm::clamp(glm::abs(glm::mod(h * 6.0f + glm::vec3(0, 4, 2), 6.0f) - 3.0f) - 1.0f, 0.0f, 1.0f);
    return glm::vec4(glm::mix(glm::vec3(1.0f), rgb, 0.8f), 1.0f);
}

TemplateRef letterTemplate(char c) {
    const std::string name(1, c);
    // Captured by value, because the function can outlive this call.
    return makeTemplate(name, [name, c](SceneObject& root) {
        auto& r = root.addPart<Renderer>();
        r.mesh = "letter";
        r.text = name;
        r.colour = letterColour(c);
        // Copies stand at (0.4, 0.4, 1) scale: a box of 0.5 x 1 x 0.4 in the world.
        auto& box = root.addPart<Shape>();
        box.kind = ShapeKind::Box;
        box.isTrigger = true;
        box.size = {1.25f, 2.5f, 0.4f};
        root.addPart<LetterController>().letterSound = clipProvider().letter(c);
        root.addPart<ArmWhenClear>();
    });
}

}  // namespace

void buildTemplates(Build& b) {
    Globals& g = b.game;

    // Emptied first, so a rebuild doesn't append a second set after a to z.
    g.Letters.clear();
    for (char c : layout::letterTemplateLetters(dictionaryWords())) g.Letters.push_back(letterTemplate(c));

    g.parts = makeTemplate(names::kSparkle, [](SceneObject& root) {
        auto& r = root.addPart<Renderer>();
        r.mesh = "sparkle";
        r.colour = {1.0f, 0.9f, 0.4f, 1.0f};
        root.addPart<ShortLived>().lifetime = 1.0f;
    });
}

}  // namespace pw::scene
