/*
 * Builds the node trees of the promotion quit dialog and the rating dialog, and runs the first of
 * them once it is shown. The two builders are registered with the engine as templates; the
 * promotion one leaves handles to its picture, message and install button in the dialog component.
 * Start then picks a promotion and fills those nodes, or falls back to a plain quit question. The
 * picture is loaded by a routine and arrives later through LoadPictureComplete, so the dialog is
 * usable before it does. The promotion chosen in Start stays in `promote`, which the later
 * callbacks read.
 */
#include "services/promote_quit_dialog.h"

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "platform/analytics.h"
#include "services/c_utils_web.h"
#include "services/document_reader.h"
#include "services/rate_dialog.h"
#include "services/services_hooks.h"
#include "ui/sound.h"
#include "ui/ui_hooks.h"

namespace orbrail {

namespace {

// World units. The width also limits the message: Start fits it to 8.0 - 2 * 0.5 = 7.0 units.
constexpr glm::vec2 PROMOTE_PANEL{8.0f, 8.6f};
constexpr glm::vec2 PROMOTE_BUTTON{2.6f, 0.95f};
constexpr glm::vec2 RATE_PANEL{7.0f, 5.6f};

Node* BuildPromoteQuit() {
    const DialogFrame frame = MakeDialogFrame("PromoteQuitDialog", PROMOTE_PANEL, 3.6f, "Quit");
    auto* dialog = frame.root->AddComponent<PromoteQuitDialog>();
    dialog->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;
    Node* picture = Node::Create("feature", frame.root);
    picture->SetLocalPosition({0.0f, 1.1f, 0.0f});
    // Without a sprite name for now; 4.0 by 2.4 is the size until LoadPictureComplete sets the
    // loaded picture's own.
    auto* sprite = picture->AddComponent<SpriteRenderer>(std::string(), glm::vec2(4.0f, 2.4f));
    sprite->sortingOrder = Dialog::ORDER + 2;
    dialog->feature = sprite;
    // The message sits on a box of its own, which the text widens.
    Node* box = Node::Create("messageBox", frame.root);
    // The text is a child of this box, so HideText hides both by switching off the box alone.
    box->SetLocalPosition({0.0f, -0.85f, 0.0f});
    // Dark, under the white words (a white box hid them).
    auto* boxImage = box->AddComponent<SpriteRenderer>("ui/Plain", glm::vec2(4.0f, 0.7f));
    boxImage->sortingOrder = Dialog::ORDER + 1;
    boxImage->color = {0.08f, 0.11f, 0.24f, 0.9f};
    Node* message = DialogText(box, "message", "", {0.0f, 0.0f}, 0.36f);
    dialog->promoteMessage = message->GetComponent<TextRenderer>();
    Button* install = DialogButton<PromoteQuitDialog>(frame.root, "promote.install", "Install",
                                                      {0.0f, -1.95f}, {3.6f, 0.95f},
                                                      &PromoteQuitDialog::OnInstallClick);
    // Kept apart from the other buttons because Start hides it when nothing is promoted and
    // HideText moves it.
    dialog->installBtn = install->node();
    // HideText looks up this button and Stay by their names, so a rename here must be made there
    // too, or they stay behind when Install moves up.
    DialogButton<PromoteQuitDialog>(frame.root, "promote.yes", "Quit", {-1.6f, -3.3f},
                                    PROMOTE_BUTTON, &YesNoDialog::OnYesClick);
    DialogButton<PromoteQuitDialog>(frame.root, "promote.no", "Stay", {1.6f, -3.3f},
                                    PROMOTE_BUTTON, &YesNoDialog::OnNoClick);
    return frame.root;
}

Node* BuildRate() {
    const DialogFrame frame = MakeDialogFrame("RateDialog", RATE_PANEL, 2.0f, "Rate Orbrail");
    frame.root->AddComponent<RateDialog>()->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;
    // Two lines: on one, the question ran over the panel's edges.
    DialogText(frame.root, "message", "Do you enjoy the game?", {0.0f, 1.1f}, 0.36f);
    DialogText(frame.root, "message2", "Please rate it!", {0.0f, 0.55f}, 0.36f);
    // The handlers are named through YesNoDialog but are virtual, so a press reaches RateDialog's
    // overrides.
    DialogButton<RateDialog>(frame.root, "rate.yes", "Rate", {-1.6f, -0.6f}, PROMOTE_BUTTON,
                             &YesNoDialog::OnYesClick);
    DialogButton<RateDialog>(frame.root, "rate.no", "Later", {1.6f, -0.6f}, PROMOTE_BUTTON,
                             &YesNoDialog::OnNoClick);
    DialogButton<RateDialog>(frame.root, "rate.feedback", "Feedback", {0.0f, -1.9f},
                             {3.6f, 0.95f}, &RateDialog::GoToFeedback);
    return frame.root;
}

}  // namespace

// Has three outcomes: no promotion gives the plain question without Install, a promotion with a
// message shows everything, and one whose message is empty or no longer applies closes the gap
// through HideText.
void PromoteQuitDialog::Start() {
    YesNoDialog::Start();
    onYesClick = [] {
        // Without a quitApplication hook, the yes answer does nothing here.
        if (const auto& quit = GameRun::Current().part<UiHooks>().quitApplication) quit();
    };
    // Picked once and kept: the choice is random, so asking again could pair one app's picture
    // with another's store page. Without a controller `promote` keeps its value, empty by default.
    if (PromoteController* controller = PromoteController::instance.get())
        promote = controller->GetPromote(Promote::PromoteType::QuitDialog);
    if (!promote) {
        // Nothing eligible any more: the plain quit question.
        if (Node* install = installBtn.get()) install->SetActive(false);
        if (TextRenderer* text = promoteMessage.get()) text->text = "Do you want to quit the game?";
        // Leaves before the picture is requested and the event logged, so only a real promotion
        // counts as shown.
        return;
    }
    StartRoutine(CUtils::LoadPicture(
        promote->featureUrl,
        [self = Handle<PromoteQuitDialog>(this)](std::shared_ptr<const Texture> texture) {
            // The routine may finish after the dialog is gone, so the callback holds a handle and
            // drops the picture when it no longer resolves.
            if (PromoteQuitDialog* d = self.get()) d->LoadPictureComplete(std::move(texture));
        },
        promote->featureWidth, promote->featureHeight, true));
    if (!promote->message.empty()) {
        if (TextRenderer* text = promoteMessage.get()) {
            // The order matters: the text is set first, then fitted, and only then is its width
            // read for the box.
            text->text = TextRenderer::Shortened(promote->message, MAX_SHOWN_CHARACTERS);
            // The document's words, shortened, then shrunk to keep inside the panel.
            FitTextWidth(*text, PROMOTE_PANEL.x - 2.0f * MESSAGE_PADDING);
            if (Node* box = text->node()->parent()) {
                // The box follows the fitted text: one that fills the 7.0 units gets a box of 7.5,
                // still inside the panel's 8.0.
                if (auto* back = box->GetComponent<SpriteRenderer>())
                    back->size.x = text->PreferredWidth() + MESSAGE_PADDING;
            }
        }
        // A message offering to remove the ads has no point once they are removed; the promotion
        // itself stays, with its picture and Install.
        if (promote->rewardType == Promote::RewardType::RemoveAds && CUtils::IsAdsRemoved())
            HideText();
    } else {
        HideText();
    }
    Analytics::Get().LogEvent("Promotion", "Show promote quit dialog", promote->package, 0);
}

void PromoteQuitDialog::HideText() {
    TextRenderer* text = promoteMessage.get();
    Node* install = installBtn.get();
    if (text == nullptr) return;
    // In the dialog's own frame (the message's box and the install button are children of
    // its root), so the show animation moving the root takes both along.
    Node* box = text->node()->parent();
    if (box == nullptr) return;
    const glm::vec3 at = box->localPosition() + text->node()->localPosition();
    box->SetActive(false);
    // The box is already hidden by now; without an install button there is nothing to measure the
    // lift from, so the rest stays in place.
    if (install == nullptr) return;
    const glm::vec3 place = at + glm::vec3(0.0f, 0.1f, 0.0f);
    // With the positions from BuildPromoteQuit, the message is at -0.85, so Install goes to -0.75
    // from -1.95 and the lift is 1.2. Quit and Stay then rise from -3.3 to -2.1.
    const float lift = place.y - install->localPosition().y;
    install->SetLocalPosition(place);
    // Quit and Stay rise as far, keeping their spacing under Install, and the panel's lower
    // edge comes up with them (its top and the title stay): no empty band is left where
    // Install was. Once lifted, the lift is nought, so this never moves anything twice.
    Node* root = node();
    for (const char* name : {"promote.yes", "promote.no"}) {
        if (Node* b = root->FindChild(name))
            b->SetLocalPosition(b->localPosition() + glm::vec3(0.0f, lift, 0.0f));
    }
    if (Node* panel = root->FindChild("panel")) {
        // Moving the centre by half the lift and cutting the height by all of it keeps the top
        // edge still: for 1.2 the centre rises 0.6 and the height falls from 8.6 to 7.4.
        panel->SetLocalPosition(panel->localPosition() + glm::vec3(0.0f, lift / 2.0f, 0.0f));
        if (auto* image = panel->GetComponent<SpriteRenderer>()) image->size.y -= lift;
        // The control's area shrinks with the image, so that it doesn't reach below the visible
        // panel.
        if (auto* area = panel->GetComponent<Control>()) area->size.y -= lift;
    }
}

void PromoteQuitDialog::LoadPictureComplete(std::shared_ptr<const Texture> texture) {
    if (!promote) return;
    // Stored in the dialog before the renderer is looked up, so featureSprite is set even when
    // there is no renderer to show it.
    featureSprite = CUtils::CreateSprite(std::move(texture), promote->featureWidth,
                                         promote->featureHeight);
    SpriteRenderer* sprite = feature.get();
    if (sprite == nullptr) return;
    sprite->size = featureSprite.WorldSize();
    // The hook turns the picture into the value the renderer draws by; without it only the size
    // changes.
    if (const auto& show = GameRun::Current().part<ServicesHooks>().showPromotePicture)
        sprite->sprite = show(featureSprite, promote->featureUrl);
}

// Without a promotion only the sound and the closing are left. The click is also passed to
// PromoteController, which keeps the rewards, under the same package as the store page opened.
void PromoteQuitDialog::OnInstallClick() {
    if (promote) {
        CUtils::OpenStore(promote->package);
        PromoteController::OnInstallClick(promote->package);
        Analytics::Get().LogEvent("Promotion", "Click install app", promote->package, 0);
    }
    Sound::PlayButton(Sound::Button::Default);
    Close();
}

// Can be called repeatedly: a name already registered in the current engine is left alone, so a
// template put there earlier wins. The functions themselves are handed over, not built nodes.
void RegisterServiceDialogTemplates() {
    Engine& engine = Engine::Current();
    if (!engine.HasTemplate("dialog/PromoteQuit"))
        engine.RegisterTemplate("dialog/PromoteQuit", BuildPromoteQuit);
    if (!engine.HasTemplate("dialog/Rate")) engine.RegisterTemplate("dialog/Rate", BuildRate);
}

}  // namespace orbrail
