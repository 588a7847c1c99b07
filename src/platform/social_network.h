#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orbrail {

// What the social network answers to a request: the raw JSON text of its reply, an error
// text (empty on success) and whether the player cancelled.
struct SocialResult {
    std::string raw;
    std::string error;
    bool cancelled = false;
};
using SocialCallback = std::function<void(const SocialResult&)>;

// The social network as the game calls it. Answers come through the callbacks on the
// caller's thread, from the network's own step (never from inside the call that asked).
class SocialNetwork {
  public:
    virtual ~SocialNetwork() = default;

    // Starts the network; `onInitComplete` once it is ready, `onHideGame(shown)` when the
    // network covers or uncovers the game (either may be empty).
    virtual void Init(std::function<void()> onInitComplete,
                      std::function<void(bool gameShown)> onHideGame) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithPublishPermissions(const std::vector<std::string>& permissions,
                                             SocialCallback callback) = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          SocialCallback callback) = 0;
    // A GET of a path relative to the network's graph ("me/invitable_friends?…").
    virtual void GraphGet(const std::string& path, SocialCallback callback) = 0;
    // Asks the listed players to play, with a title and a message.
    virtual void AppRequest(const std::string& message, const std::vector<std::string>& to,
                            const std::string& title, SocialCallback callback) = 0;
    virtual void ShareLink(const std::string& link, const std::string& title,
                           const std::string& description, const std::string& picture,
                           SocialCallback callback) = 0;
    // The app-start event.
    virtual void ActivateApp() = 0;
};

// One person of the stand-in network: an id of letters, digits, '-' and '_' (so that a
// comma-joined list of ids splits back into the same ids), a name, and a picture address
// (http or https).
struct SocialPerson {
    std::string id, name, picture;
};

// The friends file of the stand-in network:
//   {"me": {"id": …, "name": …, "picture": …}, "friends": [{"id": …, …}, …]}
// "me" may be left out (a local profile named "You" without a picture).
struct SocialFriendsFile {
    // The most friends read from a file, as many as the game's friends query asks for
    // (limit=5000); the rest are left unread, so a list of any length costs log-in no more
    // than this many.
    static constexpr std::size_t MAX_FRIENDS = 5000;
    SocialPerson me;
    std::vector<SocialPerson> friends;  // the first MAX_FRIENDS of the file's list
    std::size_t listed = 0;             // how many the file lists
};
// Reads the text of a friends file; nothing when it is broken, with `error` naming the field
// ("friends[3].picture: not an http or https address") or telling that it nests deeper than
// MAX_JSON_DEPTH (refused before it is parsed).
std::optional<SocialFriendsFile> ParseFriendsFile(const std::string& text, std::string& error);

// Reads the text of a session file ({"loggedIn": true, "user": …}): whether the player is
// logged in. A file that is not a JSON object, or whose "loggedIn" is there but is not true
// or false, counts as logged out with `error` naming the member ("loggedIn: not true or
// false"); a missing "loggedIn" is logged out without an error.
bool ParseSessionFile(const std::string& text, std::string& error);

// The stand-in network of a machine without a social-network SDK, written from what the game
// expects of one. The player logs in as a local profile on a panel that the game's overlay
// draws (LoginPanel: Confirm or Cancel); a share shows a panel too (SharePanel). The friends,
// their names and pictures come from `folder`/friends.json, copied from `sampleFile` the first
// time; a broken file is logged naming the file and the field, and counts as no friends.
// Graph requests ("me/invitable_friends?…", "/<id>/picture?…&redirect=false"), app requests
// and shares answer after `answerDelay` seconds of the caller's time (Advance) and are each
// appended as a JSON line to `folder`/requests.log, so a person can see what was "sent". Being
// logged in is kept in `folder`/session.json; a broken one is logged naming the file and the
// member, and counts as logged out. An empty folder keeps everything in memory.
class SampleSocialNetwork final : public SocialNetwork {
  public:
    static constexpr const char* FRIENDS_FILE = "friends.json";
    static constexpr const char* REQUESTS_LOG = "requests.log";
    static constexpr const char* SESSION_FILE = "session.json";
    static constexpr float ANSWER_DELAY = 0.3f;  // seconds

    enum class Panel { None, Login, Share };

    SampleSocialNetwork(std::filesystem::path folder, std::filesystem::path sampleFile,
                        float answerDelay = ANSWER_DELAY);

    void Init(std::function<void()> onInitComplete,
              std::function<void(bool)> onHideGame) override;
    bool IsInitialized() const override { return initialized_; }
    bool IsLoggedIn() const override { return loggedIn_; }
    void LogInWithPublishPermissions(const std::vector<std::string>& permissions,
                                     SocialCallback callback) override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  SocialCallback callback) override;
    void GraphGet(const std::string& path, SocialCallback callback) override;
    void AppRequest(const std::string& message, const std::vector<std::string>& to,
                    const std::string& title, SocialCallback callback) override;
    void ShareLink(const std::string& link, const std::string& title,
                   const std::string& description, const std::string& picture,
                   SocialCallback callback) override;
    void ActivateApp() override;

    // Moves the network's time on by `seconds`: delivers the answers that are due.
    void Advance(float seconds);
    // The player's answer to the panel on show: logs in, or posts the share; Cancel answers
    // "cancelled". Whether a panel was on show.
    bool Confirm();
    bool Cancel();

    Panel panel() const { return panel_; }
    // What the panel on show tells: the profile that logs in, the link that is shared.
    const std::string& panelText() const { return panelText_; }
    // The friends as read (empty when the file is broken), and the local profile.
    const SocialFriendsFile& people();
    // Requests answered so far, for the snapshot and tests.
    int requestCount() const { return requests_; }
    std::filesystem::path requestsLog() const;

  private:
    struct Pending {
        float left;
        SocialResult result;
        SocialCallback callback;
    };
    void Answer(SocialResult result, SocialCallback callback);
    void LogIn(const std::vector<std::string>& permissions, SocialCallback callback);
    void Record(const std::string& jsonLine);
    void SaveSession();
    // Takes the panel off the screen and hands back its callback; the panel it was.
    Panel ClosePanel(SocialCallback& callback);
    SocialResult Graph(const std::string& path);

    std::filesystem::path folder_, sampleFile_;
    float answerDelay_;
    bool initialized_ = false;
    bool loggedIn_ = false;
    std::optional<SocialFriendsFile> people_;
    std::vector<Pending> pending_;
    Panel panel_ = Panel::None;
    std::string panelText_;
    SocialCallback panelCallback_;
    std::vector<std::string> panelPermissions_;
    std::array<std::string, 3> share_;  // title, description, picture of the share on show
    std::function<void(bool)> onHideGame_;
    int requests_ = 0;
};

}  // namespace orbrail
