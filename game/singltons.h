#pragma once
// The one object that outlives a reload of the play scene: it carries the word number
// across the reload that follows a lost game.
#include <cstdint>

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace pw {

class Singltons : public Behaviour {
public:
    static Ref<Singltons> instance;
    int32_t curWord = 0;

    void created() override;
};

}  // namespace pw
