#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/event.h"

namespace orbrail {

// The ruby balance, the game's one currency, kept in the preference store ("coins", ciphered,
// 10 when absent). Every credit and debit goes through here; each is one transaction of the
// store that reads the committed balance, changes it and commits at once, so a pack bought
// or a revive paid survives a crash, and a change another writer committed meanwhile is
// never written over.
//
// A store that refuses the write or the commit leaves the balance as it was (in memory and on
// disk): the call logs it, raises no event and returns false, so a caller never hands out
// what was not paid for.
class CurrencyController {
  public:
    static constexpr const char* CURRENCY = "coins";
    static constexpr int DEFAULT_CURRENCY = 10;

    // After every credit and every successful debit. Each engine's own (its listeners are
    // that engine's objects); a change made with no engine current tells no one.
    static inline EngineLocal<Event<>> onBalanceChanged;
    // After every credit, with the amount credited.
    static inline EngineLocal<Event<int>> onBallanceIncreased;

    static int GetBalance();
    // Stores `value` and commits the store; raises nothing. False when the store refused.
    static bool SetBalance(int value);
    // Balance + value; then onBalanceChanged, then onBallanceIncreased(value).
    static bool CreditBalance(int value);
    // When value <= the balance: balance - value, onBalanceChanged, true. Otherwise (or when
    // the store refuses) nothing changes and it returns false.
    static bool DebitBalance(int value);

    // Credits `value` rubies (0 for none) together with `mark`, which writes the entries that
    // record the reward (a day claimed, a share rewarded): both are committed in one
    // transaction or neither is, in memory and on disk. The entries of `fresh` (those `mark`
    // reads) are read from what is committed first. The credit's events are raised once it
    // is committed. False when `mark` could not write or the store refused: nothing changed.
    static bool CreditWith(int value, const std::function<bool()>& mark,
                           const std::vector<std::string_view>& fresh = {});

    enum class Purchase { Bought, TooFewRubies, NotSaved };
    // One purchase: in one transaction the committed balance is read and checked against
    // `price`, debited, and committed together with `goods` (which writes what was bought;
    // the entries it reads are named in `fresh`). Too few rubies or a refused store change
    // nothing. onBalanceChanged is raised when bought.
    static Purchase Buy(int price, const std::function<bool()>& goods,
                        const std::vector<std::string_view>& fresh = {});
    // A pack of `count` boosters of `boosterID` for `price` rubies (Buy); the booster's count
    // event is raised when bought.
    static Purchase BuyBoosters(int boosterID, int count, int price);
};

// The lifetime total of rubies credited ("leaderboard_score", ciphered int, 0 when absent).
namespace CUtils {
int GetLeaderboardScore();
void SetLeaderboardScore(int score);
}  // namespace CUtils

// A label that shows the ruby balance on its node's TextRenderer and follows every change.
class CurrencyBallance : public Behaviour {
  public:
    void Start() override;
    void OnDestroy() override;

  private:
    void Refresh();
    Event<>::Token token_;
};

// A label that shows the count of booster `boosterID` on its node's TextRenderer and
// follows the changes of that booster.
class BoosterNumber : public Behaviour {
  public:
    int boosterID = 0;
    // The words for a count ("You have 3"); unset, the count alone as decimal text.
    std::function<std::string(int count)> format;
    void Start() override;
    void OnDestroy() override;

  private:
    void Refresh();
    Event<int>::Token token_;
};

}  // namespace orbrail
