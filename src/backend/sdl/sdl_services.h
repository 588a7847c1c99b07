#pragma once

#include <string>
#include <string_view>

#include "engine/texture.h"
#include "platform/url_opener.h"

namespace orbrail::sdl {

// Decodes pictures with SDL2_image (no display needed) into RGBA textures.
class SdlImageDecoder final : public ImageDecoder {
  public:
    std::shared_ptr<const Texture> Decode(std::string_view bytes, std::string& error) override;
};

// Opens addresses with SDL_OpenURL (xdg-open started directly, without a shell).
class SdlUrlOpener final : public UrlOpener {
  public:
    bool Open(const std::string& url, std::string& error) override;
};

}  // namespace orbrail::sdl
