/*
 * Keeps the list of promoted apps, picks promotions to show and pays the reward for those the
 * player installed. Start takes the cached list, settles rewards from it and then asks the server
 * for a newer one, which ApplyPromotion checks, stores and makes current. UpdatePromotion runs at
 * the start and on each return from pause, comparing the list with the installed apps. The clicked
 * and rewarded marks in the preferences link a click to its later payment and prevent a second
 * one.
 */
#include "services/promote_controller.h"

#include "engine/random.h"
#include "engine/text_renderer.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"
#include "progress/currency_controller.h"
#include "services/c_utils_web.h"
#include "services/document_reader.h"
#include "services/service_settings.h"
#include "ui/toast.h"

namespace orbrail {

namespace {

// Success is judged by the error text alone, so it must be empty on entry. The index goes into the
// prefix, so a fault in the third entry is reported under "promotes[2].".
bool ParsePromote(const nlohmann::json& item, std::size_t index, Promote& promote,
                  std::string& error) {
    const std::string prefix = "promotes[" + std::to_string(index) + "].";
    if (!item.is_object()) {
        error = "field \"promotes[" + std::to_string(index) + "]\": not an object";
        return false;
    }
    DocumentReader reader(item, error, prefix);
    int type = 0;
    int rewardType = 0;
    reader.Read("type", type);
    reader.Read("package", promote.package);
    reader.Read("featureUrl", promote.featureUrl);
    reader.Read("featureWidth", promote.featureWidth);
    reader.Read("featureHeight", promote.featureHeight);
    reader.Read("message", promote.message);
    reader.Read("rewardType", rewardType);
    reader.Read("rewardValue", promote.rewardValue);
    reader.Read("rewardMessage", promote.rewardMessage);
    // The numbers are cast unchecked. A reward type that is neither Currency nor RemoveAds is
    // accepted here, and Reward later marks such a package without paying anything.
    promote.type = static_cast<Promote::PromoteType>(type);
    promote.rewardType = static_cast<Promote::RewardType>(rewardType);
    return error.empty();
}

bool IsInstalled(const Promote& promote) {
    return CUtils::IsAppInstalled(promote.package);
}

}  // namespace

// All or nothing: the output is reset first and filled only after every entry has parsed, so one
// bad entry refuses the whole document. A document without the array succeeds but leaves the
// output empty, which differs from a list with no entries.
bool Promotes::Parse(std::string_view text, std::optional<std::vector<Promote>>& promotes,
                     std::string& error) {
    promotes.reset();
    const auto object = ParseDocumentObject(text, error);
    if (!object) return false;
    DocumentReader reader(*object, error);
    const nlohmann::json* list = reader.Array("promotes");
    // Checked before the null test, because a null list with an error is a refusal while a null
    // list without one is merely absent.
    if (!error.empty()) return false;
    if (list == nullptr) return true;
    std::vector<Promote> parsed;
    for (std::size_t i = 0; i < list->size(); ++i) {
        Promote promote;
        if (!ParsePromote((*list)[i], i, promote, error)) return false;
        parsed.push_back(std::move(promote));
    }
    promotes = std::move(parsed);
    return true;
}

std::string PromoteController::KeyPref() const {
    return PrefCatalogue::Promotes(versionAPI);
}

void PromoteController::Awake() {
    instance = this;
}

void PromoteController::Start() {
    promotes = GetPromotes();
    // Run before the request, so rewards due under the cached list do not wait for the network.
    UpdatePromotion();
    // When the kept list is current, its pictures are still fetched: those a failed
    // download left out are then cached.
    StartRoutine(GetDataFromServer(rootUrl + versionAPI + DOCUMENT,
                                   [this](const std::string& data) { ApplyPromotion(data); },
                                   KeyPref(), [this] { CacheFeature(); }));
}

void PromoteController::OnApplicationPause(bool paused) {
    // The player may have installed or removed an app while the game was paused.
    if (!paused) UpdatePromotion();
}

// The list in memory comes first, then the cached document. A cached text that no longer parses is
// logged and treated as if there were none, which leaves the server's answer to supply the list.
std::optional<std::vector<Promote>> PromoteController::GetPromotes() {
    if (promotes) return promotes;
    const std::string key = KeyPref();
    const auto text = ReadCachedDocument(key);
    if (!text) return std::nullopt;
    std::optional<std::vector<Promote>> list;
    std::string error;
    if (!Promotes::Parse(*text, list, error)) {
        Debug::Warning(key + ": the cached promotions are not used: " + error);
        return std::nullopt;
    }
    return list;
}

// Only parses the given text; neither the current list nor the cache changes.
std::optional<std::vector<Promote>> PromoteController::GetPromotes(const std::string& data) {
    std::optional<std::vector<Promote>> list;
    std::string error;
    if (!Promotes::Parse(data, list, error)) {
        Debug::Warning("the promotions are refused: " + error);
        return std::nullopt;
    }
    return list;
}

void PromoteController::ApplyPromotion(const std::string& data) {
    std::optional<std::vector<Promote>> list;
    std::string error;
    if (!Promotes::Parse(data, list, error)) {
        Debug::Warning(rootUrl + versionAPI + DOCUMENT + ": the promotions are refused: " + error);
        return;
    }
    // Reached only after a successful parse, so a refused document replaces neither the cached one
    // nor the list in memory.
    StoreCachedDocument(KeyPref(), data);
    promotes = std::move(list);
    CacheFeature();
}

void PromoteController::UpdatePromotion() {
    // With no list known the remove-ads flag and the marks stay as they are; a known list without
    // entries does clear the flag.
    if (!promotes) return;
    bool removeAdsInstalled = false;
    for (const Promote& promote : *promotes) {
        if (promote.rewardType == Promote::RewardType::RemoveAds && IsInstalled(promote))
            removeAdsInstalled = true;
    }
    // One installed RemoveAds app is enough to keep the flag. With A installed and B removed, ads
    // stay off, but the loop below still clears B's mark.
    if (!removeAdsInstalled) CUtils::SetRemoveAds(false);
    for (const Promote& promote : *promotes) {
        if (promote.rewardType == Promote::RewardType::RemoveAds && !IsInstalled(promote) &&
            IsRewarded(promote.package)) {
            // Clearing the mark lets the package earn its reward again after a new install.
            // Currency rewards keep their marks, so removing and reinstalling such an app does not
            // pay twice.
            CPlayerPrefs::Current().SetBool(PrefCatalogue::PromotionRewarded(promote.package), false);
        }
    }
    // Comes after the clean-up, so it works on marks that already match what is installed.
    Reward(GetInstalledApp());
}

namespace {

std::vector<const Promote*> EligiblePromotes(const std::optional<std::vector<Promote>>& promotes,
                                             Promote::PromoteType promoteType) {
    // The pointers lead into the given list and are good only until it is replaced; GetPromote
    // copies its choice out before returning.
    std::vector<const Promote*> eligible;
    if (!promotes) return eligible;
    for (const Promote& promote : *promotes) {
        // An app the player already has is not offered, nor one whose picture is not cached yet,
        // so a promotion becomes eligible only after CacheFeature's download has succeeded.
        if (promote.type == promoteType && !IsInstalled(promote) &&
            CUtils::IsCacheExists(promote.featureUrl)) {
            eligible.push_back(&promote);
        }
    }
    return eligible;
}

}  // namespace

std::optional<Promote> PromoteController::GetPromote(Promote::PromoteType promoteType) {
    const auto eligible = EligiblePromotes(promotes, promoteType);
    if (eligible.empty()) return std::nullopt;
    // The upper bound has to be exclusive here: with 3 eligible promotions the index must be 0, 1
    // or 2.
    return *eligible[static_cast<std::size_t>(Random::Range(0, static_cast<int>(eligible.size())))];
}

bool PromoteController::HasPromote(Promote::PromoteType promoteType) const {
    return !EligiblePromotes(promotes, promoteType).empty();
}

void PromoteController::OnInstallClick(std::string_view package) {
    // Reward requires this mark, so it has to be set before the app is found installed for the
    // install to count.
    CPlayerPrefs::Current().SetBool(PrefCatalogue::PromotionClickedInstall(package), true);
}

bool PromoteController::IsRewarded(std::string_view package) {
    return CPlayerPrefs::Current().GetBool(PrefCatalogue::PromotionRewarded(package), false);
}

std::vector<std::string> PromoteController::GetPackages() const {
    std::vector<std::string> packages;
    if (promotes) {
        for (const Promote& promote : *promotes)
            packages.push_back(promote.package);
    }
    return packages;
}

std::vector<std::string> PromoteController::GetInstalledApp() const {
    std::vector<std::string> installed;
    for (const std::string& package : GetPackages()) {
        // A package listed twice appears twice here; the check at the head of the single-package
        // Reward stops the second payment.
        if (CUtils::IsAppInstalled(package) && !IsRewarded(package)) installed.push_back(package);
    }
    return installed;
}

void PromoteController::Reward(const std::vector<std::string>& packages) {
    for (const std::string& package : packages) {
        // An app installed without a click on its promotion earns nothing and stays unmarked, so a
        // later click can still make it count.
        if (CPlayerPrefs::Current().GetBool(PrefCatalogue::PromotionClickedInstall(package), false))
            Reward(package);
    }
}

void PromoteController::Reward(const std::string& package) {
    // Once per package, however often the document lists it.
    if (IsRewarded(package)) return;
    Analytics::Get().LogEvent("Promotion", "Install app", package, 0);
    const std::string rewarded = PrefCatalogue::PromotionRewarded(package);
    CPlayerPrefs& prefs = CPlayerPrefs::Current();
    const Promote* found = nullptr;
    std::size_t index = 0;
    if (promotes) {
        // The first entry for the package decides the reward, and its index is kept to name the
        // field in the warning below.
        for (; index < promotes->size(); ++index) {
            if ((*promotes)[index].package == package) {
                found = &(*promotes)[index];
                break;
            }
        }
    }
    // Returns whether the mark was written, which lets the surrounding transaction fail with it.
    // It captures local variables by reference, so it must not outlive this call.
    const auto mark = [&prefs, &rewarded] { return prefs.SetBool(rewarded, true); };
    // A package the document no longer lists, or one without a reward, is only marked.
    if (found == nullptr || (found->rewardType != Promote::RewardType::Currency &&
                             found->rewardType != Promote::RewardType::RemoveAds)) {
        prefs.Transact({rewarded}, mark);
        return;
    }
    if (found->rewardType == Promote::RewardType::Currency) {
        // Both ends of the range are allowed. Outside it the package is left unmarked, so a later
        // pass tries again, for instance once the list carries a valid value.
        if (found->rewardValue < MIN_REWARD || found->rewardValue > MAX_REWARD) {
            Debug::Warning(rootUrl + versionAPI + DOCUMENT + ": field \"promotes[" +
                           std::to_string(index) +
                           "].rewardValue\": " + std::to_string(found->rewardValue) +
                           " is outside " + std::to_string(MIN_REWARD) + ".." +
                           std::to_string(MAX_REWARD) + "; no reward is paid for " + package);
            return;
        }
        // The reward and its mark are one commit: never one without the other.
        const bool paid = CurrencyController::CreditWith(found->rewardValue, mark, {rewarded});
        Toast::ShowMessage(paid
                               ? TextRenderer::Shortened(found->rewardMessage, MAX_SHOWN_CHARACTERS)
                               : std::string("The reward could not be saved"),
                           TOAST_SECONDS);
        return;
    }
    // The mark is written first, and a failure there ends the transaction before ads are switched
    // off. The toast follows the commit, so the player sees the reward message only when it was
    // saved.
    const bool saved = prefs.Transact({rewarded}, [&] {
        if (!mark()) return false;
        CUtils::SetRemoveAds(true);
        return true;
    });
    Toast::ShowMessage(saved ? TextRenderer::Shortened(found->rewardMessage, MAX_SHOWN_CHARACTERS)
                             : std::string("The reward could not be saved"),
                       TOAST_SECONDS);
}

void PromoteController::CacheFeature() {
    if (!promotes) return;
    // All the pictures of the list share one budget, taken from the run's too; the web
    // client runs a few at a time and skips those past the budget (each logged).
    const ServiceSettings& settings = ServiceSettings::Current();
    // A copy, so that setting the budget below does not change the current settings. The new
    // budget is built on the previous one, which keeps the run's own limit in force.
    WebLimits limits = settings.pictureLimits;
    limits.budget = std::make_shared<WebBudget>("pictures of " + rootUrl + versionAPI + DOCUMENT,
                                                settings.documentPictureBytes,
                                                settings.pictureLimits.budget);
    for (const Promote& promote : *promotes)
        StartRoutine(CUtils::CachePicture(promote.featureUrl, {}, limits));
}

}  // namespace orbrail
