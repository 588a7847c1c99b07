/*
 * Loads pictures from the network and shows them on sprite renderers, for the player and for
 * friends on the map. Each Load ends in OnTexture, which cuts the sprite, shows it through
 * SetPhoto and then reports it. Textures kept in CGameState::pictures are shown directly, without
 * a new request. FriendAvatars places one avatar per stored friend and gives it the address and
 * index that its Start works from.
 */
#include "services/photo.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "progress/common_const.h"
#include "progress/face_controller.h"
#include "services/c_utils_web.h"
#include "services/facebook_controller.h"
#include "services/invite_friends_dialog.h"
#include "services/services_hooks.h"

namespace orbrail {

namespace {
constexpr float FRIEND_AVATAR_SIZE = 0.62f;  // world units on the map
// The shadow in the template uses one less, 42, so it is drawn behind the picture.
constexpr int FRIEND_AVATAR_ORDER = 43;      // over the level buttons, beside the player's
}  // namespace

// A picture already held is only shown again, so calling Load twice does not fetch it twice once
// it has arrived.
void Photo::Load() {
    if (picture.texture) {
        SetPhoto(picture);
        return;
    }
    if (url.empty()) return;
    // The callback holds a handle instead of a plain this, because the photo may be destroyed
    // before the download ends; the handle then gives null and the texture is dropped.
    StartRoutine(CUtils::LoadPicture(
        url,
        [self = Handle<Photo>(this)](std::shared_ptr<const Texture> texture) {
            if (Photo* p = self.get()) p->OnTexture(std::move(texture));
        },
        realWidth, realHeight, true));
}

void Photo::OnTexture(std::shared_ptr<const Texture> texture) {
    // LoadPicture calls back only with a picture: one that cannot be had leaves the
    // placeholder rather than asking again and again.
    if (!texture) return;
    SetPhoto(CUtils::CreateSprite(std::move(texture), realWidth, realHeight));
    // Reported after SetPhoto, which has stored the sprite in picture by then.
    if (onPhotoLoaded) onPhotoLoaded(picture);
}

void Photo::SetPhoto(const Sprite& sprite) {
    // Stored before the renderer is looked up, so HasPicture is right even for a photo without a
    // renderer.
    picture = sprite;
    SpriteRenderer* image = photo.get();
    if (image == nullptr) return;
    image->color = glm::vec4(1.0f);
    if (!sprite.texture) {
        image->sprite = PLACEHOLDER;
        return;
    }
    // The hook turns the sprite into a name the renderer can draw. When it gives an empty name,
    // the renderer keeps the sprite it had.
    if (const auto& showPicture = GameRun::Current().part<ServicesHooks>().showPicture) {
        const std::string name = showPicture(sprite, url);
        if (!name.empty()) image->sprite = name;
    }
    image->size = size;
}

void PhotoFacebook::Start() {
    // Logged in later, the picture follows.
    SocialEvents::onFacebookLoginComplete->Add(this, [self = Handle<PhotoFacebook>(this)](SocialFriends&) {
        if (PhotoFacebook* p = self.get(); p != nullptr && !p->HasPicture()) p->Load();
    });
    // Lets OnDestroy skip the removal for a component destroyed before its Start ran.
    subscribed_ = true;
    Load();
}

void PhotoFacebook::OnDestroy() {
    if (subscribed_) SocialEvents::onFacebookLoginComplete->Remove(this);
}

void PhotoFacebook::Load() {
    FacebookController* facebook = FacebookController::instance.get();
    const bool me = facebookID == "me";
    CGameState::Pictures& kept = CGameState::pictures.get();
    // Without a login a friend's picture cannot be looked up, so only the player's own is loaded,
    // from its stored address. This path does not fill the kept userAvatar.
    if (facebook == nullptr || !facebook->IsLoggedIn()) {
        if (!me) return;
        url = FaceController::GetMyAvatarUrl();
        if (url.empty()) return;
        StartRoutine(CUtils::LoadPicture(
            url,
            [self = Handle<PhotoFacebook>(this)](std::shared_ptr<const Texture> texture) {
                if (PhotoFacebook* p = self.get()) p->OnTexture(std::move(texture));
            },
            realWidth, realHeight, true));
        return;
    }
    // Goes straight to SetPhoto, so onPhotoLoaded is not called for a kept picture.
    if (me && kept.userAvatar) {
        SetPhoto(CUtils::CreateSprite(kept.userAvatar, realWidth, realHeight));
        return;
    }
    const std::string path = CUtils::GetFacePictureURL(facebookID, realWidth, realHeight);
    facebook->LoadPictureAPI(
        *this, path,
        [self = Handle<PhotoFacebook>(this), me](std::shared_ptr<const Texture> texture) {
            PhotoFacebook* p = self.get();
            // The player's texture is kept even when this component is gone by now, so the next
            // one can show it without a request. It is copied here because the call below moves it
            // away, and a texture already kept is not replaced.
            if (me && texture) {
                CGameState::Pictures& pictures = CGameState::pictures.get();
                if (!pictures.userAvatar) pictures.userAvatar = texture;
            }
            if (p != nullptr) p->OnTexture(std::move(texture));
        },
        realWidth, realHeight, me);
}

void FriendAvatar::Start() {
    SetSize(FRIEND_AVATAR_SIZE, FRIEND_AVATAR_SIZE);
    SetRealSize(CommonConst::FACE_AVATAR_SIZE, CommonConst::FACE_AVATAR_SIZE);
    const auto slot = static_cast<std::size_t>(index);
    auto& kept = CGameState::pictures->friendAvatars;
    // An index beyond the kept list counts as not kept, and the picture is loaded.
    if (slot < kept.size() && kept[slot]) {
        SetPhoto(CUtils::CreateSprite(kept[slot], realWidth, realHeight));
        return;
    }
    // Set before Load so that the delivery finds it. It captures the slot number and not the
    // component, since the texture goes to the run's list.
    onPhotoLoaded = [slot](const Sprite& sprite) {
        auto& pictures = CGameState::pictures->friendAvatars;
        if (slot < pictures.size()) pictures[slot] = sprite.texture;
    };
    Load();
}

void FriendAvatars::Start() {
    FacebookController::onMapFriendsSaved->Add(this, [self = Handle<FriendAvatars>(this)] {
        if (FriendAvatars* f = self.get()) f->Show();
    });
    subscribed_ = true;
    Show();
}

void FriendAvatars::OnDestroy() {
    if (subscribed_) FacebookController::onMapFriendsSaved->Remove(this);
}

// Rebuilds the whole set: the old avatars are destroyed first, otherwise each new choice of
// friends would add another layer over them.
void FriendAvatars::Show() {
    for (const Placed& p : placed) {
        if (FriendAvatar* a = p.avatar.get()) Destroy(a->node());
    }
    placed.clear();
    FaceController::ChangeFriendLevels();
    const std::vector<std::string> urls = FaceController::GetFriendAvatarUrls();
    const std::vector<int> levels = FaceController::GetFriendLevels();
    const Node* buttons = levelButtons.get();
    if (urls.empty() || levels.empty() || buttons == nullptr) return;
    std::array<int, CommonConst::TOTAL_LEVELS> onLevel{};
    // Levels count from 1 and slots from 0, so a friend at level 7 is tallied in slot 6. The tally
    // is finished before any avatar is placed, because OffsetX needs the number sharing a level.
    for (const int level : levels) ++onLevel[static_cast<std::size_t>(level - 1)];
    std::array<int, CommonConst::TOTAL_LEVELS> placedOn{};
    // The shortest list decides: with 3 addresses and 5 levels at most 3 avatars are placed, and
    // never more than MAX_FRIEND_IN_MAP.
    const std::size_t count = std::min({urls.size(), levels.size(),
                                        static_cast<std::size_t>(CommonConst::MAX_FRIEND_IN_MAP)});
    for (std::size_t i = 0; i < count; ++i) {
        const int level = levels[i];
        const auto at = static_cast<std::size_t>(level - 1);
        const Node* button = buttons->child(at);
        if (button == nullptr) continue;
        // With three friends at level 7 the successive calls get (3, 0), (3, 1) and (3, 2), so
        // each has its own place in the row.
        const float dx = FaceController::OffsetX(onLevel[at], placedOn[at]++);
        Node* n = Engine::Current().Instantiate(AVATAR_TEMPLATE, button->position() +
                                                                   glm::vec3(dx, 0.0f, 0.0f),
                                                node());
        if (n == nullptr) continue;
        n->SetLocalScale(glm::vec3(1.0f));
        auto* avatar = n->GetComponent<FriendAvatar>();
        if (avatar == nullptr) continue;
        // The address and index must be set before the avatar's Start runs, as it picks the kept
        // texture by index and otherwise loads from the address.
        avatar->url = urls[i];
        avatar->index = static_cast<int>(i);
        placed.push_back(Placed{static_cast<int>(i), level, dx, avatar});
    }
}

void RegisterSocialTemplates() {
    Engine& e = Engine::Current();
    // The check lets this function be called again on an engine that already has the template.
    if (!e.HasTemplate(FriendAvatars::AVATAR_TEMPLATE)) {
        e.RegisterTemplate(FriendAvatars::AVATAR_TEMPLATE, [] {
            Node* n = Node::Create("FriendAvatar");
            // Left of the button it stands at, as the player's avatar stands right of it.
            Node* picture = Node::Create("Photo", n);
            picture->SetLocalPosition({-0.8f, 0.45f, 0.0f});
            Node* shade = Node::Create("Shadow", picture);
            shade->SetLocalPosition({0.04f, -0.05f, 0.0f});
            // The shadow is 0.62 + 0.1 = 0.72 units wide, so a rim of it shows around the picture.
            shade->AddComponent<SpriteRenderer>("shadow", glm::vec2(FRIEND_AVATAR_SIZE + 0.1f))
                ->sortingOrder = FRIEND_AVATAR_ORDER - 1;
            auto* image = picture->AddComponent<SpriteRenderer>(
                Photo::PLACEHOLDER, glm::vec2(FRIEND_AVATAR_SIZE));
            image->sortingOrder = FRIEND_AVATAR_ORDER;
            auto* avatar = n->AddComponent<FriendAvatar>();
            avatar->photo = image;
            return n;
        });
    }
    RegisterInviteFriendsTemplate();
}

}  // namespace orbrail
