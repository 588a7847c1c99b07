#include "play/snapshot.h"
#include "services/app_init_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/sphere_controller.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "level/ball_shooter.h"
#include "level/c_progress.h"
#include "level/complete_dialog.h"
#include "level/compliment.h"
#include "level/hover_aim.h"
#include "level/item.h"
#include "level/main_controller.h"
#include "level/score_number.h"
#include "level/shot_forecast.h"
#include "platform/prefs_store.h"
#include "platform/url_opener.h"
#include "play/script_player.h"
#include "progress/c_player_prefs.h"
#include "progress/corvane_utils.h"
#include "progress/currency_controller.h"
#include "progress/face_controller.h"
#include "progress/pref_catalogue.h"
#include "services/ad_controller.h"
#include "services/daily_login.h"
#include "services/facebook_controller.h"
#include "services/photo.h"
#include "services/sample_ad_view.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog_controller.h"
#include "ui/dialog_overlay.h"
#include "ui/map_controller.h"
#include "ui/music.h"
#include "ui/screen_fader.h"
#include "ui/settings_dialog.h"
#include "ui/sound.h"
#include "ui/toast.h"

namespace orbrail {

namespace {

using ojson = nlohmann::ordered_json;

// Four decimals keep the lines short and identical across runs of the same build.
double Round(float v) {
    return std::round(static_cast<double>(v) * 1e4) / 1e4;
}

ojson IdOf(const Sphere* s) {
    return s != nullptr ? ojson(s->serial()) : ojson(nullptr);
}

ojson Marble(const Sphere& s) {
    const glm::vec3 p = s.position();
    return ojson{{"id", s.serial()},
                 {"type", KindName(s.type)},
                 {"status", StatusName(s.status)},
                 {"x", Round(p.x)},
                 {"y", Round(p.y)},
                 {"pathIndex", s.pathIndex},
                 {"speed", Round(s.speed)},
                 {"direction", s.direction()},
                 {"leader", IdOf(s.leader())},
                 {"follower", IdOf(s.follower())},
                 {"ice", s.iceLayer},
                 {"willExplode", s.willExplode},
                 {"hiddenType",
                  s.type == Sphere::Type::Hidden ? ojson(KindName(s.hiddenType)) : ojson(nullptr)}};
}

ojson KindOf(const Sphere* s) {
    return s != nullptr ? ojson(KindName(s->type)) : ojson(nullptr);
}

ojson Cannon() {
    const BallShooter* shooter = BallShooter::instance.get();
    if (shooter == nullptr) return nullptr;
    const CannonMarbles m = GetCannonMarbles();
    const glm::vec3 p = shooter->node()->position();
    const glm::vec3 d = shooter->currentDirection;
    return ojson{{"current", KindOf(m.current)},
                 {"next", KindOf(m.next)},
                 {"x", Round(p.x)},
                 {"y", Round(p.y)},
                 {"dir", ojson::array({Round(d.x), Round(d.y)})}};
}

// The aim line's forecast: the one on show, or else the one for the cannon's present aim
// with its loaded marble; null while the aim line is switched off or nothing is loaded.
ojson Aim(const MainController* main) {
    const BallShooter* shooter = BallShooter::instance.get();
    if (shooter == nullptr || main == nullptr || !SettingsDialog::AimLineOn()) return nullptr;
    const HoverAim* line = HoverAim::instance.get();
    const bool drawn = line != nullptr && line->shown();
    ShotForecast f;
    if (drawn) {
        f = line->forecast();
    } else {
        const Sphere* loaded = shooter->slots[0].sphere.get();
        if (loaded == nullptr) return nullptr;
        f = ForecastShot(*loaded, CurrentLineOfFire(*shooter), *main);
    }
    ojson group = ojson::array();
    for (const Handle<Sphere>& h : f.group) {
        if (const Sphere* s = h.get()) group.push_back(s->serial());
    }
    const Sphere* hit = f.marble.get();
    return ojson{{"drawn", drawn},
                 {"x", Round(f.end.x)},
                 {"y", Round(f.end.y)},
                 {"seconds", Round(f.seconds)},
                 {"hit", hit != nullptr ? ojson(hit->serial()) : ojson(nullptr)},
                 {"item", f.item},
                 {"entering", f.entering},
                 {"ahead", f.ahead},
                 {"groupSize", f.groupSize},
                 {"group", std::move(group)}};
}

ojson Flying() {
    ojson out = ojson::array();
    for (const Sphere* s : FindObjectsOfType<Sphere>()) {
        if (s->status != Sphere::Status::Flying) continue;
        const glm::vec3 p = s->position();
        out.push_back(ojson{{"id", s->serial()},
                            {"type", KindName(s->type)},
                            {"x", Round(p.x)},
                            {"y", Round(p.y)}});
    }
    return out;
}

// The dialog in front: {"type", and for the completion dialog "isWin", "stars", "score"}.
ojson DialogJson() {
    const DialogController* d = DialogController::instance.get();
    const Dialog* current = d != nullptr ? d->current.get() : nullptr;
    if (current == nullptr) return nullptr;
    ojson out{{"type", DialogTypeName(current->dialogType)}};
    if (const auto* c = dynamic_cast<const CompleteDialog*>(current)) {
        out["isWin"] = c->isWin;
        out["stars"] = c->numStars;
        out["score"] = c->score;
    }
    return out;
}

// The banner's compliment while it shows, else null.
ojson Banner(const MainController* main) {
    const Compliment* c = main != nullptr ? main->compliment.get() : nullptr;
    if (c == nullptr || c->IsAvailable2Show()) return nullptr;
    const auto* image = c->sRenderer.get();
    if (image == nullptr) return nullptr;
    const std::string& sprite = image->sprite;
    const auto slash = sprite.rfind('/');
    return slash == std::string::npos ? ojson(sprite) : ojson(sprite.substr(slash + 1));
}

// The items on the board (collected ones are gone for the player already).
ojson Items() {
    ojson out = ojson::array();
    for (const Item* item : FindObjectsOfType<Item>()) {
        if (item->collected()) continue;
        const glm::vec3 p = item->node()->position();
        out.push_back(ojson{{"kind", item->kind()}, {"x", Round(p.x)}, {"y", Round(p.y)}});
    }
    return out;
}

ojson SceneJson() {
    const int index = SceneManager::GetActiveSceneIndex();
    return ojson{{"index", index}, {"name", CUtils::SceneName(index)}};
}

ojson FaderJson() {
    const ScreenFader* fader = ScreenFader::instance.get();
    if (fader == nullptr) return nullptr;
    return ojson{{"state", ScreenFader::StateName(fader->state())},
                 {"alpha", Round(fader->alpha())}};
}

ojson MusicJson() {
    const Music* music = Music::instance.get();
    const Music::Type type = music != nullptr ? music->currentType : Music::Type::None;
    return ojson{{"track", type == Music::Type::None ? ojson(nullptr)
                                                     : ojson(std::string(Music::Name(type)))},
                 {"volume", Round(music != nullptr ? music->volume : 1.0f)},
                 {"playing", Music::IsPlaying()}};
}

// The dialog stack, bottom to top.
ojson DialogStack() {
    ojson out = ojson::array();
    const DialogController* d = DialogController::instance.get();
    if (d == nullptr) return out;
    for (const Handle<Dialog>& h : d->dialogs)
        if (const Dialog* dialog = h.get())
            out.push_back(ojson{{"type", DialogTypeName(dialog->dialogType)},
                                {"showing", dialog->isShowing}});
    return out;
}

ojson BoosterCounts() {
    ojson out = ojson::array();
    for (int id = 0; id < 5; ++id)
        out.push_back(Corvane::Utils::GetBoosterNumber(id));
    return out;
}

bool OverlayOn() {
    for (const DialogOverlay* o : FindObjectsOfType<DialogOverlay>())
        if (o->IsOn()) return true;
    return false;
}

ojson ToastJson() {
    const Toast* t = Toast::instance.get();
    const std::string message = t != nullptr ? t->message() : std::string();
    return message.empty() ? ojson(nullptr) : ojson(message);
}

// Where the toast's panel lies while a message shows ({x,y,w,h}: centre and size, world
// units), else null.
ojson ToastBoxJson() {
    const Toast* t = Toast::instance.get();
    const std::optional<ControlRect> box = t != nullptr ? t->box() : std::nullopt;
    if (!box) return ojson(nullptr);
    return ojson{{"x", Round(box->centre.x)},
                 {"y", Round(box->centre.y)},
                 {"w", Round(box->size.x)},
                 {"h", Round(box->size.y)}};
}

// Every visible pressable control, in scene order.
ojson Controls() {
    ojson out = ojson::array();
    for (const Button* b : VisibleButtons()) {
        const ControlRect r = RectOf(*b);
        out.push_back(ojson{{"name", b->controlName},
                            {"x", Round(r.centre.x)},
                            {"y", Round(r.centre.y)},
                            {"w", Round(r.size.x)},
                            {"h", Round(r.size.y)},
                            {"enabled", b->interactable()}});
    }
    return out;
}

namespace {

ojson BoxJson(glm::vec2 centre, glm::vec2 size) {
    return ojson{
        {"x", Round(centre.x)}, {"y", Round(centre.y)}, {"w", Round(size.x)}, {"h", Round(size.y)}};
}

bool IsAncestorOrSelf(const Node* ancestor, const Node* n) {
    for (; n != nullptr; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

// The highest order of a full-screen backdrop on screen (a dialog's dimming, an advert):
// whatever is drawn below it is dimmed or covered. INT_MIN when none shows.
int CoveringOrder() {
    int covering = std::numeric_limits<int>::min();
    for (const Control* c : Engine::Current().controls())
        if (c->coversAll && c->OnScreen()) covering = std::max(covering, c->order);
    return covering;
}

}  // namespace

// Every visible text, in scene order: its words, its box (centre and size in world units:
// the one-line width PreferredWidth gives, the font size high, placed by its alignment),
// its drawing order, and what holds it: the button it labels (`control`, its name, and
// `box`, the button's rectangle), else the picture drawn under it at its place (`box`: a
// panel, a row), else nothing. Texts under a dialog's dimming, or at their centre under a
// control drawn above them, are left out.
ojson Texts() {
    ojson out = ojson::array();
    if (!Engine::HasCurrent()) return out;
    const int covering = CoveringOrder();
    for (const TextRenderer* t : Engine::Current().drawables().texts) {
        if (!t->visible || !t->enabled || t->text.empty() || t->color.a <= 0.0f) continue;
        if (t->sortingOrder < covering) continue;
        const Node* n = t->node();
        const glm::vec3 p = n->position();
        const float scale = std::abs(n->lossyScale().y);
        const glm::vec2 size(t->PreferredWidth() * scale, t->fontSize * scale);
        glm::vec2 centre(p.x, p.y);
        if (t->alignment == TextRenderer::Alignment::Left) centre.x += size.x * 0.5f;
        if (t->alignment == TextRenderer::Alignment::Right) centre.x -= size.x * 0.5f;
        // A control drawn above it at its place (a pop-up over a dialog) hides it, as a
        // control whose centre is covered is not listed.
        if (const Control* top = TopControlAt({centre, 0.0f});
            top != nullptr && top->order > t->sortingOrder && !IsAncestorOrSelf(top->node(), n))
            continue;
        ojson control = nullptr, box = nullptr;
        for (const Node* a = n; a != nullptr; a = a->parent()) {
            if (const Button* b = a->GetComponent<Button>()) {
                const ControlRect r = RectOf(*b);
                control = b->controlName;
                box = BoxJson(r.centre, r.size);
                break;
            }
            const SpriteRenderer* s = a->GetComponent<SpriteRenderer>();
            if (s == nullptr || !s->visible || s->sortingOrder > t->sortingOrder) continue;
            const glm::vec3 q = a->position();
            const glm::vec3 k = a->lossyScale();
            const glm::vec2 half(s->size.x * std::abs(k.x) * 0.5f,
                                 s->size.y * std::abs(k.y) * 0.5f);
            if (std::abs(p.x - q.x) <= half.x && std::abs(p.y - q.y) <= half.y) {
                box = BoxJson({q.x, q.y}, half * 2.0f);
                break;
            }
        }
        ojson entry = {{"text", t->text}};
        entry.update(BoxJson(centre, size));
        entry["order"] = t->sortingOrder;
        entry["control"] = std::move(control);
        entry["box"] = std::move(box);
        out.push_back(std::move(entry));
    }
    return out;
}

// The addresses opened since the previous snapshot (recorded headless).
ojson Opened() {
    ojson opened = ojson::array();
    if (auto* recorder = dynamic_cast<RecordingUrlOpener*>(&UrlOpener::Current())) {
        for (std::string& url : recorder->TakeOpened())
            opened.push_back(std::move(url));
    }
    return opened;
}

// The adverts: each kind's readiness, the reward waiting, and what the sample network shows.
ojson AdsJson() {
    ojson out = ojson::object();
    const AdUnitController* units = AdUnitController::instance.get();
    if (units == nullptr) return out;
    const AdUnitController::Flags& f = AdUnitController::flags();
    const AdController::State& s = AdController::state();
    out["interstitialReady"] = f.IsReadyInterstitial;
    out["videoReady"] = f.IsReadyRewardedVideo;
    out["reviveReady"] = f.IsReadyRewardedVideo_Revive;
    out["videoLoading"] = f.loadingVideoAd;
    out["awardType"] = s.AwardType;
    out["rewardWaiting"] = s.runMain;
    std::string showing = "none";
    int countdown = 0;
    bool banner = false;
    ojson requested = ojson::array();
    if (const auto* sample = dynamic_cast<const SampleAdNetwork*>(units->network.get())) {
        if (sample->showing() == SampleAdNetwork::Showing::Interstitial) showing = "interstitial";
        if (sample->showing() == SampleAdNetwork::Showing::Rewarded) showing = "rewarded";
        countdown = sample->countdown();
        banner = sample->bannerShown();
        for (const std::string& unit : sample->requestedUnits())
            requested.push_back(unit);
    }
    out["showing"] = showing;
    out["countdown"] = countdown;
    out["banner"] = banner;
    const AdUnits u = units->Units();
    out["units"] = ojson{{"banner", u.banner},
                         {"interstitial", u.interstitial},
                         {"rewarded", u.rewarded},
                         {"revive", u.revive}};
    out["requested"] = requested;
    return out;
}

// The social network: logged in, the panel on show, the friends known and the invite page,
// the friends on the map, the stored levels and page, and whether the share has paid.
ojson SocialJson() {
    ojson out = ojson::object();
    const FacebookController* facebook = FacebookController::instance.get();
    if (facebook == nullptr) return out;
    out["loggedIn"] = facebook->IsLoggedIn();
    std::string panel = "none";
    int requests = 0;
    if (const auto* sample = dynamic_cast<const SampleSocialNetwork*>(facebook->network.get())) {
        if (sample->panel() == SampleSocialNetwork::Panel::Login) panel = "login";
        if (sample->panel() == SampleSocialNetwork::Panel::Share) panel = "share";
        requests = sample->requestCount();
    }
    out["panel"] = panel;
    out["requests"] = requests;
    out["friendsKnown"] =
        facebook->dataFriends ? static_cast<int>(facebook->dataFriends->size()) : -1;
    out["invitePage"] =
        facebook->invitableFriends ? static_cast<int>(facebook->invitableFriends->size()) : -1;
    out["inviteOffset"] = FaceController::GetInvitableOffset();
    out["levels"] = FaceController::GetFriendLevels();
    ojson onMap = ojson::array();
    if (const FriendAvatars* avatars = FriendAvatars::instance.get()) {
        for (const FriendAvatars::Placed& p : avatars->placed) {
            const FriendAvatar* a = p.avatar.get();
            onMap.push_back(ojson{{"index", p.index},
                                  {"level", p.level},
                                  {"dx", Round(p.dx)},
                                  {"picture", a != nullptr && a->HasPicture()}});
        }
    }
    out["mapFriends"] = std::move(onMap);
    out["sharePaid"] = CPlayerPrefs::Current().Store().HasKey(PrefCatalogue::FB_SHARE);
    return out;
}

// The map's own signs: the player's marble (its box on the screen, null when the map has
// none) and the gift button's (a gift ready, the badge on show, the line of the next one).
ojson MapJson() {
    ojson out = ojson::object();
    ojson avatar = nullptr;
    if (const MyAvatar* a = MyAvatar::instance.get()) {
        const Node* n = a->node();
        const auto* picture = n->GetComponent<SpriteRenderer>();
        if (n->activeInHierarchy() && picture != nullptr) {
            const glm::vec3 at = n->position();
            avatar = ojson{{"x", Round(at.x)},
                           {"y", Round(at.y)},
                           {"w", Round(picture->size.x)},
                           {"h", Round(picture->size.y)},
                           {"walking", a->walking}};
        }
    }
    out["avatar"] = std::move(avatar);
    ojson gift = nullptr;
    if (const GiftSigns* g = GiftSigns::instance.get()) {
        const Node* badge = g->badge.get();
        gift = ojson{{"ready", g->ready},
                     {"badge", badge != nullptr && badge->activeInHierarchy()},
                     {"next", g->nextWords.empty() ? ojson(nullptr) : ojson(g->nextWords)}};
    }
    out["gift"] = std::move(gift);
    return out;
}

}  // namespace

std::string StateText(nlohmann::ordered_json snapshot) {
    snapshot.erase("sounds");
    snapshot.erase("opened");
    // The advertising network's state is the outside world's, as the addresses opened are: a
    // play's hash is the same with or without a network.
    snapshot.erase("ads");
    snapshot.erase("social");
    // The aim line forecasts; it is no state of play.
    snapshot.erase("aim");
    // Where the toast stands follows the screen's layout; its message is the state.
    snapshot.erase("toastBox");
    // The texts' boxes follow the measure of the words (the window's fonts or the estimate).
    snapshot.erase("texts");
    // The map's signs follow the wall clock and the scene's look, not the play.
    snapshot.erase("map");
    return snapshot.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::ordered_json Snapshot(long long frame) {
    ojson states = ojson::array();
    for (const auto s : GameState::states())
        states.push_back(GameState::Name(s));
    ojson paths = ojson::array();
    ojson smoke = ojson::array();
    const MainController* main = MainController::instance.get();
    if (main != nullptr) {
        for (const auto& handle : main->sphereControllers) {
            const SphereController* c = handle.get();
            if (c == nullptr) continue;
            ojson marbles = ojson::array();
            for (const auto& m : c->spheres) {
                if (const Sphere* s = m.get()) marbles.push_back(Marble(*s));
            }
            ojson tracer = nullptr;
            if (const Sphere* t = c->tracer()) {
                const glm::vec3 p = t->position();
                tracer = ojson{{"x", Round(p.x)}, {"y", Round(p.y)}, {"pathIndex", t->pathIndex}};
            }
            smoke.push_back(static_cast<bool>(c->smokeHole));
            paths.push_back(ojson{{"index", c->index},
                                  {"completeSpawning", c->completeSpawning},
                                  {"tracer", tracer},
                                  {"marbles", std::move(marbles)}});
        }
    }
    const ScoreNumber* score = ScoreNumber::instance.get();
    const CProgress* bar = main != nullptr ? main->progress.get() : nullptr;
    const Node* revive = main != nullptr ? main->ReviveDialog.get() : nullptr;
    const ChainLevel* chain = ChainLevel::Find();
    ojson census = ojson::object();
    if (chain != nullptr) {
        for (const SphereType& entry : chain->currentTypes) {
            census[std::string(KindName(entry.type))] = entry.number;
        }
    }
    return ojson{{"frame", frame},
                 {"time", Round(Time::time())},
                 {"states", std::move(states)},
                 {"pauseGame", GameState::pauseGame()},
                 {"paths", std::move(paths)},
                 {"census", std::move(census)},
                 {"fallen", main != nullptr ? main->numBallFallHoles : 0},
                 {"completedPaths", main != nullptr ? main->numCompletePaths : 0},
                 {"score", score != nullptr ? score->number() : 0},
                 {"status", main != nullptr && main->status == MainController::Status::Completed
                                ? std::string("Completed")
                                : std::string("Playing")},
                 {"isWin", main != nullptr && main->isWin},
                 {"combo", main != nullptr ? main->numContinuousExplode : 0},
                 {"bonuses", main != nullptr ? main->numBonuses : 0},
                 {"stars", bar != nullptr ? bar->GetReachedTarget() : 0},
                 {"cannon", Cannon()},
                 {"flying", Flying()},
                 {"aim", Aim(main)},
                 {"compliment", Banner(main)},
                 {"dialog", DialogJson()},
                 {"revive", revive != nullptr && revive->activeSelf()},
                 {"items", Items()},
                 {"pausing", chain != nullptr && chain->isPausing},
                 {"smoke", std::move(smoke)},
                 {"numDroppingBomb", MonoUtils::Get().numDroppingBomb},
                 {"scene", SceneJson()},
                 {"fader", FaderJson()},
                 {"music", MusicJson()},
                 {"sounds", Sound::TakeStarted()},
                 {"controls", Controls()},
                 {"texts", Texts()},
                 {"balance", CurrencyController::GetBalance()},
                 {"boosters", BoosterCounts()},
                 {"dialogs", DialogStack()},
                 {"overlay", OverlayOn()},
                 {"toast", ToastJson()},
                 {"toastBox", ToastBoxJson()},
                 {"opened", Opened()},
                 {"signDays", AppInitInfo::SignDays()},
                 {"ads", AdsJson()},
                 {"social", SocialJson()},
                 {"map", MapJson()}};
}

}  // namespace orbrail
