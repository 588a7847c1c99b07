#pragma once

#include <functional>
#include <string>

#include "platform/game_run.h"
#include "engine/texture.h"

namespace orbrail {

// How downloaded pictures are drawn, one run's: the services' part of the GameRun, reached as
// GameRun::Current().part<ServicesHooks>(). The window and the screenshots fill them.
struct ServicesHooks {
    // Makes a delivered picture drawable: the name of a picture that shows the sprite's
    // rectangle of its texture (friends' pictures, CUtils::LoadPicture's callers). Empty: a
    // picture is kept but its image keeps what it showed.
    std::function<std::string(const Sprite& sprite, const std::string& url)> showPicture;
    // The same for the promotion's quit dialog's feature picture. Empty: pictures are not
    // drawn there (headless), though they are still loaded and checked.
    std::function<std::string(const Sprite& sprite, const std::string& key)> showPromotePicture;
};

}  // namespace orbrail
