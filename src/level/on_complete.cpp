/*
 * Destroys its own node once told that the move has ended.
 */
#include "level/on_complete.h"

#include "engine/engine.h"

namespace orbrail {

void OnComplete::OnMoveComplete() {
    Destroy(node());
}

}  // namespace orbrail
