#include "ui/music.h"

#include <array>
#include <string>

#include "engine/audio.h"

namespace orbrail {

std::string_view Music::Name(Type type) {
    static constexpr std::array<std::string_view, 5> kNames = {"", "Home", "Main1", "Main2",
                                                               "Main3"};
    const auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

void Music::Play(Type type) {
    if (type == Type::None) return;
    Audio& audio = Audio::Get();
    if (type == currentType && audio.IsMusicPlaying()) return;
    currentType = type;
    audio.PlayMusic(std::string(Name(type)), 1.0f);
}

void Music::Stop() {
    Audio::Get().StopMusic();
}

}  // namespace orbrail
