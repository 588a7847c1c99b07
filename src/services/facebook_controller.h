#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/event.h"
#include "engine/texture.h"
#include "platform/social_network.h"
#include "progress/common_const.h"
#include "ui/social_events.h"

namespace orbrail {

class Node;

// One friend of the invite page.
struct InvitableFriend {
    std::string id, name, avatarUrl;
    bool shouldInvite = false;
};

// The pictures of the social friends kept for the run: the player's own and one per map
// friend index. Each engine holds its own.
struct CGameState {
    struct Pictures {
        std::shared_ptr<const Texture> userAvatar;
        std::array<std::shared_ptr<const Texture>, CommonConst::MAX_FRIEND_IN_MAP> friendAvatars;
    };
    static inline EngineLocal<Pictures> pictures;
};

// The game's side of the social network (one per run, its node kept across scene loads): the
// start and login, the friends query and the friends chosen for the map, the invite page with
// the app request, and the picture lookups. After each login it raises
// SocialEvents::onFacebookLoginComplete with itself.
class FacebookController : public Behaviour, public SocialFriends {
  public:
    static constexpr const char* FRIENDS_QUERY =
        "me/invitable_friends?fields=id,name,picture.height(100).width(100)&limit=5000";
    static constexpr const char* PUBLISH_PERMISSION = "publish_actions";

    static inline Instance<FacebookController> instance;
    // Raised when the friends for the map have just been chosen (the map shows them at once).
    static inline EngineLocal<Event<>> onMapFriendsSaved;

    // The network the controller talks to; set before the node wakes.
    std::shared_ptr<SocialNetwork> network;
    // The friends array of the last friends query; absent until one succeeded.
    std::optional<nlohmann::json> dataFriends;
    // The current invite page; absent when there is none.
    std::optional<std::vector<InvitableFriend>> invitableFriends;
    std::string DirectRequestTo, DirectRequestTitle, DirectRequestMessage;
    std::function<void()> onFacebookInitComplete;
    std::function<void()> onAppRequestComplete;
    // Told when an app request fails (error text), so the screen can say so.
    std::function<void(const std::string&)> onAppRequestFailed;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitFacebook();
    void LoginFacebook();
    bool IsLoggedIn() const;
    // The logged-in step: raises the login event.
    void OnLoggedIn();

    bool HasFriendsData() const override { return dataFriends.has_value(); }
    // Builds the invite page from the known friends, or asks for the friends first.
    void GetInvitableFriends() override;
    // Chooses up to MAX_FRIEND_IN_MAP friends for the map (once per installation: nothing when
    // addresses are stored) and stores their addresses, the start levels and made-up scores.
    void SaveFriendsForMap(const nlohmann::json& friends);
    // The invite page of the known friends for the stored page number.
    void BuildInvitePage();
    // Opens the invite dialog on the page, stacked over the current dialog; nothing when
    // there is no page.
    void CustomInviteFriends();
    // Sends the app request to the comma-joined ids; on success the next page follows.
    void OnInviteProcessed(const std::string& recipients);
    // Looks up a picture address by graph path and loads the picture on `owner` (the player's
    // own is always fetched anew and its address stored; friends' come from the cache first).
    void LoadPictureAPI(Behaviour& owner, const std::string& path,
                        std::function<void(std::shared_ptr<const Texture>)> callback, int width,
                        int height, bool isMine);

    // The entries [first, last) of the invite page of `count` friends for page `offset`;
    // nothing when fewer than MIN_INVITE_FRIEND are left on the first page.
    static std::optional<std::pair<int, int>> PageRange(int count, int offset);

  private:
    bool duplicate_ = false;
};

namespace CUtils {
// The graph path of a profile picture: "/<id>/picture?g&width=…&height=…&type=…&redirect=false"
// (each part only when given). The id is data: anything but letters, digits, '-' and '_'
// makes no path (empty), so it cannot reach another part of the graph.
std::string GetFacePictureURL(const std::string& facebookID, std::optional<int> width = {},
                              std::optional<int> height = {},
                              const std::optional<std::string>& type = {});
}  // namespace CUtils

// The network a run uses: the sample network on the data folder's "social" folder (in memory
// without a data folder), its friends copied from the sample in the assets.
std::shared_ptr<SocialNetwork> MakeSocialNetwork();
// The run-wide node "Social" with the controller and, for the sample network, its panels;
// kept across scene loads. Registers the invite dialog's and the map avatar's templates.
Node* CreateSocialControllers(std::shared_ptr<SocialNetwork> network);

}  // namespace orbrail
