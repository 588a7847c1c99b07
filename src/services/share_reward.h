#pragma once

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Button;

// The share panel's behaviour: shares the game's store page for a one-time reward of
// SHARE_REWARD rubies (kept under "mabo_fb_share" in the platform store). Logged out, a press
// logs in with the read permission "user_friends" and the player shares with a second press.
// When made it starts the network if nobody has. The share's title and picture are settings
// (ServiceSettings::shareTitle, sharePictureUrl).
class Test : public Behaviour {
  public:
    static constexpr int SHARE_REWARD = 3;
    static constexpr float TOAST_SECONDS = 1.5f;
    static constexpr const char* SHARE_DESCRIPTION = "Very very additive and Fun.";
    static constexpr const char* READ_PERMISSION = "user_friends";

    void Start() override;
    void Share();
};

// The map's social buttons: "map.social" logs in (shown while logged out), "map.invite" opens
// the invite dialog on the current page (shown while logged in; it asks for the friends
// first when none are known), and "map.share" (the share panel's Test behaviour).
class SocialMapButtons : public Behaviour {
  public:
    Handle<Button> login, invite, share;
    static constexpr float TOAST_SECONDS = 1.5f;

    void Start() override;
    void Update() override;
    void OnInviteClick();

  private:
    void OpenInvitePage();
    bool wantInvite_ = false;  // the invite dialog opens when the friends arrive
};

}  // namespace orbrail
