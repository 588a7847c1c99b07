#pragma once

#include "engine/engine_local.h"
#include "engine/event.h"

namespace orbrail {

// The social friends as the app-wide hooks see them: whether the friends are known, and the
// query that asks for them. The social network's controller (src/services) is one.
class SocialFriends {
  public:
    virtual ~SocialFriends() = default;
    virtual bool HasFriendsData() const = 0;
    virtual void GetInvitableFriends() = 0;
};

// The social network's app-wide events, kept here so that the event hub can listen to them:
// raised by the controller after each login, with itself.
struct SocialEvents {
    static inline EngineLocal<Event<SocialFriends&>> onFacebookLoginComplete;
};

}  // namespace orbrail
