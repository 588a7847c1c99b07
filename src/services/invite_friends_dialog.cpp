/*
 * Builds the invite dialog and turns its ticked rows into one comma-joined list of ids.
 * BuildTemplate makes the fixed frame, list and buttons; Build then fills the list with a row per
 * friend, keeping `rows` and `friends` in the same order so that an index names the same person in
 * both. Toggles hold the choice until Invite copies it into `friends`, checks the minimum and
 * passes the ids to onInviteProcessed.
 */
#include "services/invite_friends_dialog.h"

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "progress/common_const.h"
#include "services/photo.h"
#include "ui/language.h"
#include "ui/sound.h"
#include "ui/toast.h"

namespace orbrail {

namespace {
constexpr glm::vec2 INVITE_PANEL{8.2f, 12.4f};
constexpr float INVITE_VIEW_WIDTH = 7.6f;
// Draw order inside the list: row backgrounds lie one below this, pictures on it and toggles one
// above, so a row's parts do not cover each other wrongly.
constexpr int INVITE_CONTENT = Dialog::ORDER + 2;
}  // namespace

void RowInviteFriends::Build(const std::string& name, const std::string& avatarUrl) {
    if (TextRenderer* t = nameText.get()) t->text = name;
    if (auto* photo = GetComponent<Photo>()) {
        photo->url = avatarUrl;
        photo->SetSize(0.62f, 0.62f);
        // The whole picture: the friends query asks for 100-pixel ones, so a part of 50 would
        // show a quarter of the face.
        photo->SetRealSize(CommonConst::FACE_AVATAR_SIZE, CommonConst::FACE_AVATAR_SIZE);
        // A dialog built before it shows loads its pictures once its rows run.
        if (node()->activeInHierarchy()) photo->Load();
    }
}

// Covers rows built while the dialog was inactive, for which Build skipped the loading. A picture
// already present is not loaded again.
void RowInviteFriends::Start() {
    if (auto* photo = GetComponent<Photo>(); photo != nullptr && !photo->HasPicture()) photo->Load();
}

Node* InviteFriendsDialog::BuildTemplate() {
    const DialogFrame frame = MakeDialogFrame("InviteFriendsDialog", INVITE_PANEL, 5.6f,
                                              "Invite friends");
    Node* root = frame.root;
    auto* dialog = root->AddComponent<InviteFriendsDialog>();
    dialog->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;
    dialog->picked = DialogText(root, "picked", "", {0.0f, 4.8f}, 0.36f)->GetComponent<TextRenderer>();
    Node* list = Node::Create("list", root);
    list->SetLocalPosition({0.0f, 0.5f, 0.0f});
    // Ten rows of 0.8 make a view 8 units high. Centred at 0.5 it spans 4.5 down to -3.5, which
    // leaves room for the count above it and for the buttons, whose tops are at -4.2.
    auto* view = list->AddComponent<ScrollArea>(glm::vec2(INVITE_VIEW_WIDTH, ROW * VIEW_ROWS));
    view->order = Dialog::ORDER + 1;
    Node* content = Node::Create("content", list);
    view->content = content;
    dialog->scroll = view;
    dialog->content = content;
    // Clear of the panel's rim (the outer two reached it).
    DialogButton<InviteFriendsDialog>(root, "invite.all", "All", {-2.6f, -4.65f}, {2.0f, 0.9f},
                                      &InviteFriendsDialog::ToggleAll);
    DialogButton<InviteFriendsDialog>(root, "invite.send", "Invite", {0.0f, -4.65f},
                                      {2.6f, 0.9f}, &InviteFriendsDialog::Invite);
    DialogButton<InviteFriendsDialog>(root, "invite.close", "Close", {2.6f, -4.65f},
                                      {2.0f, 0.9f}, &InviteFriendsDialog::CloseDialog);
    return root;
}

void InviteFriendsDialog::Start() {
    Dialog::Start();
    // Build can run before the dialog starts, so the list is put at its top here as well.
    if (ScrollArea* s = scroll.get()) s->ScrollTo(0.0f);
}

void InviteFriendsDialog::Build(const std::vector<InvitableFriend>& list) {
    Node* parent = content.get();
    if (parent == nullptr) return;
    // Building again replaces the earlier rows. Their nodes have to be destroyed before the
    // handles are cleared, or the old rows would stay in the list under the new ones.
    for (const auto& row : rows) {
        if (RowInviteFriends* r = row.get()) Destroy(r->node());
    }
    rows.clear();
    friends = list;
    for (std::size_t i = 0; i < friends.size(); ++i) {
        Node* n = Node::Create("row" + std::to_string(i), parent);
        // Rows from the content's top edge down, as the scroll area measures it.
        n->SetLocalPosition({0.0f, -ROW * (static_cast<float>(i) + 0.5f), 0.0f});
        n->SetLocalScale(1.0f);
        auto* back = n->AddComponent<SpriteRenderer>("ui/Plain",
                                                     glm::vec2(INVITE_VIEW_WIDTH - 0.2f, ROW - 0.08f));
        // Every second row is slightly brighter, which keeps neighbouring rows apart.
        back->color = {1.0f, 1.0f, 1.0f, i % 2 == 0 ? 0.08f : 0.03f};
        back->sortingOrder = INVITE_CONTENT - 1;
        Node* picture = Node::Create("photo", n);
        picture->SetLocalPosition({-3.2f, 0.0f, 0.0f});
        auto* image = picture->AddComponent<SpriteRenderer>(Photo::PLACEHOLDER, glm::vec2(0.62f));
        image->sortingOrder = INVITE_CONTENT;
        // Sits on the row's node although the sprite is on a child, because RowInviteFriends looks
        // for the Photo on its own node.
        auto* photo = n->AddComponent<Photo>();
        photo->photo = image;
        Node* name = DialogText(n, "name", "", {-0.6f, 0.0f}, 0.34f);
        auto* toggle = MakeButton<Toggle>(n, "invite.row." + std::to_string(i), "Skip",
                                          {2.85f, 0.0f}, {1.7f, ROW - 0.16f}, INVITE_CONTENT + 1,
                                          0.3f);
        toggle->onWords = "Invite";
        toggle->offWords = "Skip";
        // Set without notifying, so that filling the list plays no button sound and does not
        // recount for every row.
        toggle->SetIsOnWithoutNotify(false);
        toggle->onValueChanged = [self = Handle<InviteFriendsDialog>(this)](bool) {
            Sound::PlayButton();
            if (InviteFriendsDialog* d = self.get()) d->ShowPicked();
        };
        auto* row = n->AddComponent<RowInviteFriends>();
        row->nameText = name->GetComponent<TextRenderer>();
        row->toggle = toggle;
        // Comes after the name text and the Photo are in place, since Build writes to both and
        // skips whichever is missing.
        row->Build(friends[i].name, friends[i].avatarUrl);
        rows.emplace_back(row);
    }
    if (ScrollArea* s = scroll.get()) {
        // The height follows the row spacing: 12 friends need 9.6 units against 8 in view, so the
        // list can scroll by 1.6.
        s->contentHeight = ROW * static_cast<float>(friends.size());
        s->ScrollTo(0.0f);
    }
    ShowPicked();
}

int InviteFriendsDialog::TickedCount() const {
    int n = 0;
    for (const auto& row : rows) {
        const RowInviteFriends* r = row.get();
        if (r != nullptr && r->toggle && r->toggle->isOn()) ++n;
    }
    return n;
}

void InviteFriendsDialog::ShowPicked() {
    if (TextRenderer* t = picked.get())
        t->text = std::to_string(TickedCount()) + " of " + std::to_string(rows.size()) +
                  " picked (at least " + std::to_string(CommonConst::MIN_INVITE_FRIEND) + ")";
}

void InviteFriendsDialog::ToggleAll() {
    Sound::PlayButton();
    // A partly ticked list is completed first: 3 of 12 turns all on, and only 12 of 12 turns all
    // off.
    const bool on = TickedCount() < static_cast<int>(rows.size());
    for (const auto& row : rows) {
        if (RowInviteFriends* r = row.get(); r != nullptr && r->toggle)
            r->toggle->SetIsOnWithoutNotify(on);
    }
    ShowPicked();
}

void InviteFriendsDialog::Invite() {
    Sound::PlayButton();
    int ticked = 0;
    for (std::size_t i = 0; i < rows.size() && i < friends.size(); ++i) {
        const RowInviteFriends* r = rows[i].get();
        // Written for each friend, ticked or not, so choices left from an earlier press that fell
        // short of the minimum do not linger.
        friends[i].shouldInvite = r != nullptr && r->toggle && r->toggle->isOn();
        if (friends[i].shouldInvite) ++ticked;
    }
    // Too few ticks show a message and leave the dialog open with its toggles unchanged, so the
    // player can add more.
    if (ticked < CommonConst::MIN_INVITE_FRIEND) {
        Toast::ShowMessage(Language::Get("INVITE_MORE"), TOAST_SECONDS);
        return;
    }
    std::string to;
    for (const InvitableFriend& f : friends) {
        if (!f.shouldInvite) continue;
        // The comma goes before each id but the first, as in "a,b". OnInviteProcessed splits at
        // commas again, so an id must not contain one.
        if (!to.empty()) to += ',';
        to += f.id;
    }
    if (onInviteProcessed) onInviteProcessed(to);
    // The dialog closes as soon as the ids are handed over; it does not wait for the network's
    // answer, which reaches the controller instead.
    Close();
}

void RegisterInviteFriendsTemplate() {
    Engine& e = Engine::Current();
    if (!e.HasTemplate("dialog/InviteFriends"))
        e.RegisterTemplate("dialog/InviteFriends", [] { return InviteFriendsDialog::BuildTemplate(); });
}

}  // namespace orbrail
