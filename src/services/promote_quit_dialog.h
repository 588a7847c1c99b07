#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/object.h"
#include "engine/texture.h"
#include "services/promote_controller.h"
#include "ui/dialog.h"

namespace orbrail {

class SpriteRenderer;
class TextRenderer;

// The quit dialog with a cross-promotion: the promotion's picture and message, an install
// button that opens the promoted app's store page (promote.install), quit (promote.yes) and
// stay (promote.no). An empty message hides its box and moves the install button up into
// its place; quit and stay follow it up and the panel's lower edge with them. The template "dialog/PromoteQuit" builds it (RegisterServiceDialogTemplates).
class PromoteQuitDialog : public YesNoDialog {
  public:
    // The message box is the text's preferred width plus this, world units (30 pixels of
    // the 540-pixel design).
    static constexpr float MESSAGE_PADDING = 0.5f;

    // The feature picture is given to the renderer by ServicesHooks::showPromotePicture.

    Handle<SpriteRenderer> feature;
    Handle<TextRenderer> promoteMessage;
    Handle<Node> installBtn;
    std::optional<Promote> promote;
    Sprite featureSprite;  // the picture shown, once loaded

    void Start() override;
    void LoadPictureComplete(std::shared_ptr<const Texture> texture);
    void OnInstallClick();

  private:
    void HideText();
};

// Registers the templates of the rating and promotion dialogs ("dialog/Rate",
// "dialog/PromoteQuit") in the current engine, once.
void RegisterServiceDialogTemplates();

}  // namespace orbrail
