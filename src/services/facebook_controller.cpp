/*
 * Carries the game's talk with a social network from start to invitation: a finished start or
 * log-in with a logged-in user raises the login event, a friends query fills dataFriends, and one
 * page of that list becomes invitableFriends for the invite dialog. The ids the dialog hands back
 * go out as an app request, and its success raises the stored page number and builds the next
 * page. The first friends answer also seeds the map with friends, levels and scores through
 * FaceController. Network answers arrive in callbacks, which hold a Handle rather than a bare
 * pointer and stop when the object behind it is gone.
 */
#include "services/facebook_controller.h"

#include <algorithm>
#include <cctype>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "platform/json_depth.h"
#include "platform/log.h"
#include "progress/c_utils_clock.h"
#include "progress/face_controller.h"
#include "services/c_utils_web.h"
#include "services/invite_friends_dialog.h"
#include "services/photo.h"
#include "services/sample_social_view.h"
#include "services/service_settings.h"
#include "ui/dialog_controller.h"
#include "ui/donot_destroy_on_load.h"
#include "ui/job_worker.h"
#include "ui/language.h"

namespace orbrail {

namespace {

using sjson = nlohmann::json;

// A member path of a JSON value as text ("picture", "data", "url"); empty when absent.
std::string SocialText(const sjson& value, std::initializer_list<const char*> path) {
    // Walks by pointer, so nothing is copied before the final text. Each step checks for the
    // member first, because operator[] on a const JSON object must not be given a missing key. A
    // value on the way that is no object, or an end that is no string, also gives the empty text.
    const sjson* at = &value;
    for (const char* member : path) {
        if (!at->is_object() || !at->contains(member)) return {};
        at = &(*at)[member];
    }
    return at->is_string() ? at->get<std::string>() : std::string();
}

// Serves for the id and for the picture type. The cast to unsigned char is needed because
// std::isalnum is undefined for negative char values, which bytes of non-ASCII text can be.
bool IsPlainFaceId(const std::string& id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// The JSON of a network's answer; discarded when it is not JSON or nests deeper than
// MAX_JSON_DEPTH (refused before it is parsed, as no answer the game asks for nests so deep).
sjson ParseAnswer(const std::string& raw) {
    // A discarded value answers false to is_object(), so callers handle a refused text and a
    // malformed one by the same test.
    if (!JsonNestsWithin(raw)) return sjson(sjson::value_t::discarded);
    return sjson::parse(raw, nullptr, false);
}

// Whether an answer is a success: no error, a reply, and not cancelled.
bool SocialSucceeded(const SocialResult& r) {
    // Cancelling can show in two places: the result's own flag, or a "cancelled" member that is
    // exactly true in the reply. A reply that is no JSON object has no such member and counts as a
    // success.
    if (!r.error.empty() || r.raw.empty() || r.cancelled) return false;
    const sjson j = ParseAnswer(r.raw);
    return !(j.is_object() && j.contains("cancelled") && j["cancelled"] == true);
}

}  // namespace

namespace CUtils {

std::string GetFacePictureURL(const std::string& facebookID, std::optional<int> width,
                              std::optional<int> height, const std::optional<std::string>& type) {
    // The bare "g" lets every later part start with '&'. Id "me" with width 100 and height 100
    // gives "/me/picture?g&width=100&height=100&redirect=false". A bad id gives an empty path,
    // which LoadPictureAPI ignores, while a bad type is merely left out.
    if (!IsPlainFaceId(facebookID)) return {};
    std::string path = "/" + facebookID + "/picture?g";
    if (width) path += "&width=" + std::to_string(*width);
    if (height) path += "&height=" + std::to_string(*height);
    if (type && IsPlainFaceId(*type)) path += "&type=" + *type;
    return path + "&redirect=false";
}

}  // namespace CUtils

void FacebookController::Awake() {
    // Remembered so that a duplicate neither starts the network in Start nor clears the
    // registration in OnDestroy.
    duplicate_ = !KeepOnlyInstance(*this, instance);
}

void FacebookController::Start() {
    if (!duplicate_) InitFacebook();
}

void FacebookController::OnDestroy() {
    if (!duplicate_ && instance.get() == this) instance.Reset();
}

bool FacebookController::IsLoggedIn() const { return network && network->IsLoggedIn(); }

void FacebookController::InitFacebook() {
    if (!network || network->IsInitialized()) return;
    Handle<FacebookController> self(this);
    network->Init(
        [self] {
            FacebookController* c = self.get();
            if (c == nullptr) return;
            // The hook runs before the login event, so its owner hears of the finished start
            // first. A session that is already logged in then takes the same step as a fresh
            // log-in.
            if (c->onFacebookInitComplete) c->onFacebookInitComplete();
            const bool in = c->IsLoggedIn();
            Debug::Info(std::string("FB.Init completed: Is user logged in? ") +
                        (in ? "true" : "false"));
            if (in) c->OnLoggedIn();
        },
        {});
}

void FacebookController::LoginFacebook() {
    // A log-in asked for before the network is initialized is dropped, not queued.
    if (!network || !network->IsInitialized()) return;
    network->LogInWithPublishPermissions(
        {PUBLISH_PERMISSION}, [self = Handle<FacebookController>(this)](const SocialResult&) {
            // The result is not read: the network's own state decides, so an attempt that leaves
            // the user logged out raises no event.
            FacebookController* c = self.get();
            if (c != nullptr && c->IsLoggedIn()) c->OnLoggedIn();
        });
}

void FacebookController::OnLoggedIn() {
    SocialEvents::onFacebookLoginComplete->Raise(*this);
}

void FacebookController::GetInvitableFriends() {
    // Once the friends are known no further query is made; the page is rebuilt at once from the
    // stored page number, which is how OnInviteProcessed moves on.
    if (dataFriends) {
        BuildInvitePage();
        return;
    }
    if (!network) return;
    network->GraphGet(FRIENDS_QUERY, [self = Handle<FacebookController>(this)](
                                         const SocialResult& r) {
        FacebookController* c = self.get();
        if (c == nullptr) return;
        // Every early return from here on leaves dataFriends absent, so the next call asks the
        // network again.
        if (!r.error.empty() || r.raw.empty()) {
            if (!r.error.empty()) Debug::Warning("friends query: " + r.error);
            return;
        }
        if (!JsonNestsWithin(r.raw)) {
            Debug::Warning("friends query: the answer nests deeper than " +
                           std::to_string(MAX_JSON_DEPTH) + " levels");
            return;
        }
        sjson j = sjson::parse(r.raw, nullptr, false);
        if (!j.is_object() || !j.contains("data") || !j["data"].is_array()) {
            Debug::Warning("friends query: the answer has no list \"data\"");
            return;
        }
        sjson& data = j["data"];
        // The query asks for at most MAX_FRIENDS; an answer with more keeps the first ones.
        if (data.size() > SocialFriendsFile::MAX_FRIENDS) {
            Debug::Warning("friends query: only the first " +
                           std::to_string(SocialFriendsFile::MAX_FRIENDS) + " of the answer's " +
                           std::to_string(data.size()) + " friends are kept");
            data.erase(data.begin() + SocialFriendsFile::MAX_FRIENDS, data.end());
        }
        // `data` refers into `j` and is emptied by the move, so the steps below read the member
        // instead. It must be set before BuildInvitePage, which does nothing without it.
        c->dataFriends = std::move(data);
        c->SaveFriendsForMap(*c->dataFriends);
        c->BuildInvitePage();
    });
}

void FacebookController::SaveFriendsForMap(const sjson& friends) {
    if (!FaceController::GetFriendAvatarUrls().empty() || !friends.is_array()) return;
    const int count = static_cast<int>(friends.size());
    // The indices not drawn yet. Each draw removes its entry, so no friend is chosen twice: from
    // {0, 1, 2, 3} a pick of 1 takes friend 1 and leaves {0, 2, 3}, where another pick of 1 takes
    // friend 2.
    std::vector<int> left(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) left[static_cast<std::size_t>(i)] = i;
    std::vector<std::string> urls;
    for (int n = 0; n < CommonConst::MAX_FRIEND_IN_MAP && !left.empty(); ++n) {
        const int pick = Random::Range(0, static_cast<int>(left.size()));
        const int index = left[static_cast<std::size_t>(pick)];
        left.erase(left.begin() + pick);
        std::string url = SocialText(friends[static_cast<std::size_t>(index)],
                                     {"picture", "data", "url"});
        // The list is stored joined by bars: an address holding one would split in two.
        if (url.find(FaceController::SEPARATOR) != std::string::npos) url.clear();
        // An empty address is kept too, so each chosen friend holds a place in the list.
        urls.push_back(std::move(url));
    }
    FaceController::SetFriendAvatarUrls(urls);
    const std::vector<int> levels(CommonConst::START_FRIEND_LEVELS.begin(),
                                  CommonConst::START_FRIEND_LEVELS.end());
    FaceController::SetFriendLevels(levels);
    // The start levels are today's: the first showing does not move them at once.
    FaceController::SetDayChangeLevel(FaceController::DayOfYear(CUtils::GetCurrentTime()));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::vector<int> scores;
        // A friend at level 4 gets three scores, one for each level below, and one at level 1 gets
        // none. Dividing and multiplying by 10 rounds down to tens: 1237 becomes 1230.
        for (int k = 0; k < levels[i] - 1; ++k) scores.push_back(Random::Range(1000, 3000) / 10 * 10);
        FaceController::SetFriendScores(static_cast<int>(i), scores);
    }
    // Raised last, when addresses, levels, day and scores are all stored, so a listener reads a
    // complete set.
    onMapFriendsSaved->Raise();
}

std::optional<std::pair<int, int>> FacebookController::PageRange(int count, int offset) {
    // A stored page far beyond the friends (a damaged value) is one past the last: its start
    // is not computed from a product that could overflow.
    offset = std::clamp(offset, 0, count / CommonConst::MAX_INVITE_FRIEND + 1);
    int start = offset * CommonConst::MAX_INVITE_FRIEND;
    int end = start + CommonConst::MAX_INVITE_FRIEND;
    if (count < end) {
        // True when fewer than MIN_INVITE_FRIEND remain from `start`. If a page held 50 with a
        // minimum of 40, 95 friends at offset 1 would give [50, 95), while 80 friends would leave
        // only 30 there and go back to [0, 50).
        if (count < end - (CommonConst::MAX_INVITE_FRIEND - CommonConst::MIN_INVITE_FRIEND)) {
            if (offset == 0) return std::nullopt;
            start = 0;
            end = CommonConst::MAX_INVITE_FRIEND;
        } else {
            end = count;
        }
    }
    // Back on the first page with fewer friends than a page holds.
    end = std::min(end, count);
    // Needed after going back to the first page: with the same numbers, 30 friends at offset 1
    // become [0, 30), too few for a page.
    if (end - start < CommonConst::MIN_INVITE_FRIEND) return std::nullopt;
    return std::make_pair(start, end);
}

void FacebookController::BuildInvitePage() {
    if (!dataFriends || !dataFriends->is_array()) return;
    const auto range = PageRange(static_cast<int>(dataFriends->size()),
                                 FaceController::GetInvitableOffset());
    if (!range) {
        // Dropping the old page keeps CustomInviteFriends from opening the dialog on friends of an
        // earlier page.
        invitableFriends.reset();
        return;
    }
    std::vector<InvitableFriend> page;
    for (int i = range->first; i < range->second; ++i) {
        const sjson& f = (*dataFriends)[static_cast<std::size_t>(i)];
        page.push_back(InvitableFriend{SocialText(f, {"id"}), SocialText(f, {"name"}),
                                       SocialText(f, {"picture", "data", "url"}), false});
    }
    invitableFriends = std::move(page);
}

void FacebookController::CustomInviteFriends() {
    if (!invitableFriends) return;
    DialogController* dialogs = DialogController::instance.get();
    if (dialogs == nullptr) return;
    auto* dialog = dynamic_cast<InviteFriendsDialog*>(dialogs->GetDialog(DialogType::InviteFriends));
    if (dialog == nullptr) return;
    dialog->onInviteProcessed = [self = Handle<FacebookController>(this)](const std::string& to) {
        if (FacebookController* c = self.get()) c->OnInviteProcessed(to);
    };
    dialog->Build(*invitableFriends);
    dialogs->ShowDialog(dialog, DialogShow::STACK);
}

void FacebookController::OnInviteProcessed(const std::string& recipients) {
    if (!network) return;
    DirectRequestTo = recipients;
    DirectRequestTitle = Language::Get("REQUEST_TITLE");
    DirectRequestMessage = Language::Get("REQUEST_MSG");
    std::vector<std::string> to;
    std::size_t at = 0;
    // Splits at the commas: "12,34" gives "12", then the missing second comma is taken as the end
    // of the text and gives "34", after which `at` is 6, past the size of 5. Because of the `<=`,
    // an empty text yields one empty id.
    while (at <= recipients.size()) {
        const std::size_t comma = std::min(recipients.find(',', at), recipients.size());
        to.push_back(recipients.substr(at, comma - at));
        at = comma + 1;
    }
    network->AppRequest(DirectRequestMessage, to, DirectRequestTitle,
                        [self = Handle<FacebookController>(this)](const SocialResult& r) {
                            FacebookController* c = self.get();
                            if (c == nullptr) return;
                            if (!SocialSucceeded(r)) {
                                if (!r.error.empty()) Debug::Warning("app request: " + r.error);
                                // Called for a cancelled request as well, in which case the error
                                // text can be empty.
                                if (c->onAppRequestFailed) c->onAppRequestFailed(r.error);
                                return;
                            }
                            // The order matters: the page number goes up first, then the page is
                            // rebuilt from it. With dataFriends present that happens at once, so
                            // onAppRequestComplete already finds the new page.
                            FaceController::SetInvitableOffset(
                                FaceController::GetInvitableOffset() + 1);
                            c->GetInvitableFriends();
                            if (c->onAppRequestComplete) c->onAppRequestComplete();
                        });
}

void FacebookController::LoadPictureAPI(Behaviour& owner, const std::string& path,
                                        std::function<void(std::shared_ptr<const Texture>)> callback,
                                        int width, int height, bool isMine) {
    // The callback is not run when there is no network or path, when the lookup fails, or when it
    // yields no address.
    if (!network || path.empty()) return;
    network->GraphGet(path, [owner = Handle<Behaviour>(&owner), callback = std::move(callback),
                             width, height, isMine](const SocialResult& r) {
        if (!r.error.empty()) {
            Debug::Warning("picture lookup: " + r.error);
            return;
        }
        const std::string url = SocialText(ParseAnswer(r.raw), {"data", "url"});
        // Stored before the owner is checked, so the player's address is kept even if the object
        // that wanted the picture has gone.
        if (isMine) FaceController::SetMyAvatarUrl(url);
        Behaviour* o = owner.get();
        if (o == nullptr || url.empty()) return;
        o->StartRoutine(CUtils::LoadPicture(url, callback, width, height, !isMine));
    });
}

std::shared_ptr<SocialNetwork> MakeSocialNetwork() {
    const std::filesystem::path data = ServiceSettings::Current().dataDir;
    const auto sample = Resources::Find("social/friends");
    // An empty folder is passed on as it is: joined with "social" it would become a relative path
    // and no longer mean "in memory".
    return std::make_shared<SampleSocialNetwork>(data.empty() ? data : data / "social",
                                                 sample.value_or(std::filesystem::path()));
}

Node* CreateSocialControllers(std::shared_ptr<SocialNetwork> network) {
    Node* node = Engine::Current().CreateNode("Social");
    // The node stays inactive while it is put together, so its components wake only after their
    // network is set.
    node->SetActive(false);
    auto* controller = node->AddComponent<FacebookController>();
    controller->network = network;
    if (auto sample = std::dynamic_pointer_cast<SampleSocialNetwork>(network))
        node->AddComponent<SampleSocialView>()->network = sample;
    node->SetActive(true);
    // The event hub asks for the friends after a log-in: it runs for the whole run, not only
    // from the first level on.
    RunWideInstance(JobWorker::instance, "JobWorker");
    RegisterSocialTemplates();
    return node;
}

}  // namespace orbrail
