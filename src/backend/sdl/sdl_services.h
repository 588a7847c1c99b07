#pragma once

#include <string>

#include "platform/url_opener.h"

namespace orbrail::sdl {

// Opens addresses with SDL_OpenURL (xdg-open started directly, without a shell).
class SdlUrlOpener final : public UrlOpener {
  public:
    bool Open(const std::string& url, std::string& error) override;
};

}  // namespace orbrail::sdl
