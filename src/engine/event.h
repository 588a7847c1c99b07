#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orbrail {

// An event with several listeners, raised synchronously on the main thread.
//
// Add returns a token; Remove with a token that is not (or no longer) subscribed does nothing,
// so a listener may unsubscribe on destruction whether or not it ever subscribed. Listeners
// may also be added under an owner key (typically the behaviour's `this`) and removed by it.
//
// During a raise: a listener added is first called by the next raise; a listener removed
// before its turn is not called. Listeners are called in the order they were added.
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    // Identifies one subscription; a default token matches none.
    class Token {
      public:
        Token() = default;
        bool Valid() const { return id_ != 0; }
        friend bool operator==(Token, Token) = default;

      private:
        friend class Event;
        explicit Token(std::uint64_t id) : id_(id) {}
        std::uint64_t id_ = 0;
    };

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Token Add(Listener listener) { return Add(nullptr, std::move(listener)); }

    Token Add(const void* owner, Listener listener) {
        const Token token(++lastId_);
        entries_.push_back({token.id_, owner, std::make_shared<Listener>(std::move(listener))});
        return token;
    }

    // Removes the subscription; true when it was subscribed. Resets the token.
    bool Remove(Token& token) {
        const std::uint64_t id = std::exchange(token.id_, 0);
        if (id == 0) return false;
        return RemoveIf([id](const Entry& e) { return e.id == id; }) > 0;
    }

    // Removes every subscription added under `owner`; returns how many there were.
    std::size_t Remove(const void* owner) {
        if (owner == nullptr) return 0;
        return RemoveIf([owner](const Entry& e) { return e.owner == owner; });
    }

    void Clear() {
        RemoveIf([](const Entry&) { return true; });
    }

    // Calls every listener subscribed when the raise begins, unless removed meanwhile.
    void Raise(Args... args) {
        const std::size_t count = entries_.size();
        ++raising_;
        for (std::size_t i = 0; i < count; ++i) {
            if (!entries_[i].listener) continue;
            // A copy keeps the listener alive even if it removes itself while running.
            const std::shared_ptr<Listener> listener = entries_[i].listener;
            (*listener)(args...);
        }
        if (--raising_ == 0 && hasRemoved_) Compact();
    }

    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const Entry& e : entries_)
            n += e.listener ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

  private:
    struct Entry {
        std::uint64_t id;
        const void* owner;
        std::shared_ptr<Listener> listener;  // null once removed during a raise
    };

    template <class Pred>
    std::size_t RemoveIf(Pred pred) {
        std::size_t removed = 0;
        for (Entry& e : entries_) {
            if (e.listener && pred(e)) {
                e.listener.reset();
                ++removed;
            }
        }
        if (removed > 0) {
            hasRemoved_ = true;
            if (raising_ == 0) Compact();
        }
        return removed;
    }

    // Drops removed entries; only outside a raise, so indexes stay valid while raising.
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.listener; });
        hasRemoved_ = false;
    }

    std::vector<Entry> entries_;
    std::uint64_t lastId_ = 0;
    int raising_ = 0;
    bool hasRemoved_ = false;
};

}  // namespace orbrail
