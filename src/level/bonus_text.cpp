#include "level/bonus_text.h"

#include "engine/engine.h"
#include "engine/text_renderer.h"

namespace orbrail {

void BonusText::Start() {
    textMeshs.clear();
    for (TextRenderer* t : node()->GetComponentsInChildren<TextRenderer>(true)) {
        textMeshs.emplace_back(t);
        if (textMeshs.size() == 2) break;
    }
    for (const auto& h : textMeshs)
        if (TextRenderer* t = h.get()) t->text = text;
}

void BonusText::OnUpdate(float alpha) {
    for (const auto& h : textMeshs)
        if (TextRenderer* t = h.get()) t->color.a = alpha;
}

void BonusText::OnAnimationComplete() {
    Destroy(node());
}

}  // namespace orbrail
