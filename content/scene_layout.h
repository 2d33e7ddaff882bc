#pragma once
// Where things stand round the pond, and which letter templates the words need.
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace pw::layout {

inline constexpr float kPondRadius = 7.0f;
// Solid stones round the water keep the girl out of it.
inline constexpr float kEdgeRingRadius = 7.6f;
inline constexpr float kEdgeStoneRadius = 0.8f;
// The fence of bushes that keeps her on the meadow.
inline constexpr float kFenceRadius = 30.0f;
// Between 0.85 and 0.95 a pickup bobs for as long as it lives.
inline constexpr float kLetterHeight = 0.9f;
inline constexpr glm::vec3 kGirlStart{0.0f, 0.0f, 19.5f};

struct Obstacle {
    glm::vec3 position;
    float radius;
};

// Rocks and tree trunks that stand on the meadow (solid).
const std::vector<Obstacle>& obstacles();

// The letter places: rings round the pond, well apart, clear of the obstacles.
std::vector<glm::vec3> letterPlaces();

// True for a point the girl can stand on: out of the water and its stone ring, inside the
// fence, clear of every rock and tree.
bool onOpenGround(const glm::vec3& p, float clearance = 0.3f);

// One template per letter a to z in order, then an extra one for each further copy a word
// needs: the layout adds one candidate per letter the word holds (two for "c").
std::vector<char> letterTemplateLetters(const std::vector<std::string>& words);

}  // namespace pw::layout
