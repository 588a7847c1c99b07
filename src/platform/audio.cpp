/*
 * Routes Audio::Get to the audio object of the current Engine.
 */
#include "platform/audio.h"

#include "platform/engine.h"

namespace orbrail {

Audio& Audio::Get() {
    return Engine::Current().audio();
}

}  // namespace orbrail
