#include "ui/sound.h"

#include <array>
#include <string>

#include "engine/audio.h"

namespace orbrail {

std::string_view Sound::Name(Others type) {
    static constexpr std::array<std::string_view, 10> kNames = {
        "Shoot",    "Hit",   "Explosion", "Match", "FireBall",
        "MoveBack", "Pause", "Win",       "Fail",  "ChangeColor"};
    const auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

void Sound::Play(Others type, float volume) {
    const std::string_view name = Name(type);
    if (!name.empty()) Audio::Get().PlayEffect(std::string(name), volume);
}

void Sound::PlayButton(Button /*type*/) {
    Audio::Get().PlayEffect("Button", 1.0f);
}

}  // namespace orbrail
