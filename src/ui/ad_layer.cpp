#include "ui/ad_layer.h"

#include "platform/game_run.h"

namespace orbrail {

AdLayer& AdLayer::Get() {
    // Outside every run, and in a run that installed none: nothing is ever ready. The
    // stand-in holds no state, so one serves every run.
    static NeverReadyAdLayer never;
    GameRun* run = GameRun::CurrentOrNull();
    AdLayer* layer = run != nullptr ? run->part<AdLayerSlot>().layer.get() : nullptr;
    return layer != nullptr ? *layer : never;
}

void AdLayer::Set(std::shared_ptr<AdLayer> layer) {
    GameRun::Current().part<AdLayerSlot>().layer = std::move(layer);
}

}  // namespace orbrail
