/*
 * Keeps the running score, redraws its text after each change and passes gains on to the bar.
 */
#include "level/score_number.h"

#include <string>

#include "level/c_progress.h"
#include "engine/text_renderer.h"
#include "progress/number_text.h"

namespace orbrail {

void ScoreNumber::Start() {
    _number = 0;
    UpdateUI();
}

void ScoreNumber::AddScore(int score) {
    _number += score;
    UpdateUI();
    // Adds the gain to the bar's own value instead of copying the counter.
    if (CProgress* p = progress.get()) p->SetCurrent(p->Current() + static_cast<float>(score));
}

void ScoreNumber::UpdateUI() {
    if (auto* text = GetComponent<TextRenderer>()) text->text = NumberText::Grouped(_number);
}

}  // namespace orbrail
