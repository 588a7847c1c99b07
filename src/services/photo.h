#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/texture.h"

namespace orbrail {

class Node;
class SpriteRenderer;

// A picture on screen loaded from an address: `photo` shows the drawn placeholder
// (PLACEHOLDER) until a picture arrives, then the rectangle (0, 0, realWidth, realHeight) of
// it at `size` world units. A picture that cannot be had leaves the placeholder.
class Photo : public Behaviour {
  public:
    static constexpr const char* PLACEHOLDER = "ui/Avatar";

    Handle<SpriteRenderer> photo;
    std::string url;
    glm::vec2 size{1.0f, 1.0f};      // display size, world units
    int realWidth = 100, realHeight = 100;  // pixels of the texture used
    Sprite picture;                  // the current picture; no texture when none
    std::function<void(const Sprite&)> onPhotoLoaded;

    virtual void Load();
    // Shows `sprite` (the placeholder at its native size when it holds no texture).
    void SetPhoto(const Sprite& sprite);
    void SetSize(float width, float height) { size = {width, height}; }
    void SetRealSize(int width, int height) {
        realWidth = width;
        realHeight = height;
    }
    bool HasPicture() const { return static_cast<bool>(picture.texture); }

  protected:
    // The picture load's delivery: shows it and reports it.
    void OnTexture(std::shared_ptr<const Texture> texture);
};

// A profile picture by social-network id ("me" for the player): looked up through the
// network's graph when logged in, else the stored address of the player's own.
class PhotoFacebook : public Photo {
  public:
    std::string facebookID = "me";
    void Start() override;
    void OnDestroy() override;
    void Load() override;

  private:
    bool subscribed_ = false;
};

// A friend's avatar on the map, its picture kept for the run under its map index.
class FriendAvatar : public Photo {
  public:
    int index = 0;
    void Start() override;
};

// The map's friends: the stored friends at their levels, side by side where several share one,
// made before the first frame (after the daily drift) and again when the friends for the map
// have just been chosen.
class FriendAvatars : public Behaviour {
  public:
    static constexpr const char* AVATAR_TEMPLATE = "map/FriendAvatar";
    static inline Instance<FriendAvatars> instance;

    struct Placed {
        int index, level;
        float dx;  // along x from the level button
        Handle<FriendAvatar> avatar;
    };

    Handle<Node> levelButtons;  // the parent of the level buttons, in level order
    std::vector<Placed> placed;

    void Awake() override { instance = this; }
    void Start() override;
    void OnDestroy() override;
    void Show();

  private:
    bool subscribed_ = false;
};

// The templates of the social screens: the map's friend avatar and the invite dialog.
void RegisterSocialTemplates();

}  // namespace orbrail
