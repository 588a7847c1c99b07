#pragma once

#include <string_view>

namespace orbrail {

// The background music: one looping track at a time, through the current engine's audio.
// Track names are the enumerator names ("Home", "Main1" ...).
class Music {
  public:
    enum class Type { None = 0, Home = 1, Main1 = 2, Main2 = 3, Main3 = 4 };

    // The track that plays or last played; None at first.
    static inline Type currentType = Type::None;

    static std::string_view Name(Type type);
    // Nothing for None, or when `type` already plays; otherwise switches to it.
    static void Play(Type type);
    static void Play() { Play(currentType); }
    static void Stop();
};

}  // namespace orbrail
