#include "ui/ad_layer.h"

namespace orbrail {

namespace {
std::shared_ptr<AdLayer>& InstalledAdLayer() {
    static std::shared_ptr<AdLayer> layer = std::make_shared<NeverReadyAdLayer>();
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
