/*
 * Hands out the audio object that the current engine holds.
 */
#include "engine/audio.h"

#include "engine/engine.h"

namespace orbrail {

Audio& Audio::Get() {
    return Engine::Current().audio();
}

}  // namespace orbrail
