#include "ui/ad_layer.h"

#include "platform/run_local.h"

namespace orbrail {

namespace {
// The process's layer, or the current run's (never ready at its start).
std::shared_ptr<AdLayer>& InstalledAdLayer() {
    static RunLocal<std::shared_ptr<AdLayer>> layer(
        [] { return std::shared_ptr<AdLayer>(std::make_shared<NeverReadyAdLayer>()); });
    return layer;
}
}  // namespace

AdLayer& AdLayer::Get() {
    return *InstalledAdLayer();
}

void AdLayer::Set(std::shared_ptr<AdLayer> layer) {
    InstalledAdLayer() = layer ? std::move(layer) : std::make_shared<NeverReadyAdLayer>();
}

}  // namespace orbrail
