#include "ui/toast.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"

namespace orbrail {

void Toast::ShowMessage(const std::string& msg, float time) {
    Toast* t = instance.get();
    if (t == nullptr) t = Create();
    t->Enqueue(msg, time);
}

Toast* Toast::Create() {
    if (Toast* existing = instance.get()) return existing;
    Node* root = Node::Create("Toast");
    // The queue and its timers are the run's: a toast asked for in one scene shows on for
    // its time in the next.
    Engine::Current().DontDestroyOnLoad(root);
    root->SetPosition({0.0f, -3.2f, -4.0f});
    root->AddComponent<Animator>();
    Node* back = Node::Create("background", root);
    auto* sprite = back->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(2.0f, HEIGHT));
    sprite->sortingOrder = ORDER;
    Node* text = Node::Create("message", root);
    auto* words = text->AddComponent<TextRenderer>("", 0.38f);
    words->sortingOrder = ORDER + 1;
    auto* toast = root->AddComponent<Toast>();
    toast->backgroundTransform = back;
    toast->messageTransform = words;
    toast->SetChildrenActive(false);
    return toast;
}

void Toast::Awake() {
    instance = this;
    if (!anim) anim = GetComponent<Animator>();
}

void Toast::Enqueue(const std::string& msg, float time) {
    queue.push_back({msg, time});
    ShowOldest();
}

void Toast::ShowOldest() {
    if (queue.empty() || isShowing) return;
    const AToast next = queue.front();
    queue.pop_front();
    Show(next);
}

void Toast::Show(const AToast& toast) {
    SetMessage(toast.msg);
    SetChildrenActive(true);
    if (Animator* a = anim.get()) a->SetBool("show", true);
    CancelInvoke();
    Invoke("Hide", toast.time, [this] { Hide(); });
    isShowing = true;
    fade_ = 1.0f;
}

void Toast::Hide() {
    if (Animator* a = anim.get()) a->SetBool("show", false);
    Invoke("CompleteHide", HIDE_SECONDS, [this] { CompleteHide(); });
}

void Toast::CompleteHide() {
    SetChildrenActive(false);
    isShowing = false;
    ShowOldest();
}

void Toast::SetMessage(const std::string& msg) {
    TextRenderer* text = messageTransform.get();
    if (text == nullptr) return;
    text->text = msg;
    if (Node* back = backgroundTransform.get())
        if (auto* sprite = back->GetComponent<SpriteRenderer>())
            sprite->size.x = text->PreferredWidth() + PADDING;
}

std::string Toast::message() const {
    const TextRenderer* text = messageTransform.get();
    return isShowing && text != nullptr ? text->text : std::string();
}

void Toast::SetChildrenActive(bool on) {
    for (Node* c : node()->children())
        c->SetActive(on);
}

void Toast::Update() {
    if (!isShowing) return;
    const Animator* a = anim.get();
    const bool shown = a == nullptr || a->GetBool("show");
    fade_ = shown ? 1.0f : std::max(0.0f, fade_ - Time::deltaTime() / HIDE_SECONDS);
    if (Node* back = backgroundTransform.get())
        if (auto* sprite = back->GetComponent<SpriteRenderer>()) sprite->color.a = 0.92f * fade_;
    if (TextRenderer* text = messageTransform.get()) text->color.a = fade_;
}

}  // namespace orbrail
