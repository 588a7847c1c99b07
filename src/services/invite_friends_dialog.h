#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "services/facebook_controller.h"
#include "ui/dialog.h"

namespace orbrail {

class Node;
class ScrollArea;
class TextRenderer;
class Toggle;

// One row of the invite dialog: the friend's picture and name, and its toggle
// ("invite.row.<i>", off at first).
class RowInviteFriends : public Behaviour {
  public:
    Handle<TextRenderer> nameText;
    Handle<Toggle> toggle;
    void Start() override;
    void Build(const std::string& name, const std::string& avatarUrl);
};

// The invite dialog (type InviteFriends, shown stacked): a scrolling list of the page's
// friends, each with its toggle; "invite.all" ticks every row (or none when all are ticked),
// "invite.send" sends the ticked friends when at least MIN_INVITE_FRIEND are, and
// "invite.close" closes it.
class InviteFriendsDialog : public Dialog {
  public:
    static constexpr float ROW = 0.8f;       // world units from one row to the next
    static constexpr int VIEW_ROWS = 10;     // rows in view at once
    static constexpr float TOAST_SECONDS = 1.5f;

    Handle<ScrollArea> scroll;
    Handle<Node> content;
    Handle<TextRenderer> picked;  // "12 of 50 picked"
    std::vector<InvitableFriend> friends;
    std::vector<Handle<RowInviteFriends>> rows;
    // The comma-joined ids of the friends to invite.
    std::function<void(const std::string&)> onInviteProcessed;

    static Node* BuildTemplate();

    void Start() override;
    // One row per friend, the list at its top.
    void Build(const std::vector<InvitableFriend>& list);
    void Invite();
    void ToggleAll();
    void CloseDialog() { Close(); }
    int TickedCount() const;

  private:
    void ShowPicked();
};

// Registers "dialog/InviteFriends" unless registered.
void RegisterInviteFriendsTemplate();

}  // namespace orbrail
