/*
 * Imitates a social network on the local machine: people come from a JSON file, and requests are
 * worked out on the spot and answered later. Init, LogIn, ShareLink, GraphGet, AppRequest and the
 * panel buttons put their replies in one queue through Answer, and Advance delivers them, so
 * nothing arrives until the owner calls Advance. Log-in and share stop halfway with a panel on
 * show until Confirm or Cancel picks them up. The request counter that Record raises also numbers
 * posts and app requests, so those ids are made before Record runs.
 */
#include "platform/social_network.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/file_read.h"
#include "platform/json_depth.h"
#include "platform/log.h"
#include "platform/wall_clock.h"
#include "platform/web_address.h"

namespace orbrail {

namespace {

using json = nlohmann::json;

// 1u << 20 is 1,048,576; this and the next limit are handed to ReadRegularFile, for the friends
// and the session file.
constexpr std::size_t MAX_FRIENDS_FILE = 1u << 20;
constexpr std::size_t MAX_SESSION_FILE = 4096;
constexpr std::size_t MAX_SOCIAL_ID = 64;

// An empty id or one of 65 characters fails, and so does "a,b". The cast matters: std::isalnum is
// undefined for a negative char, which a byte above 127 can be.
bool IsPlainSocialId(const std::string& id) {
    if (id.empty() || id.size() > MAX_SOCIAL_ID) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// One person of the friends file; false with `error` naming the field.
bool ReadSocialPerson(const json& j, const std::string& where, SocialPerson& person,
                      std::string& error) {
    if (!j.is_object()) {
        error = where + ": not an object";
        return false;
    }
    // Presence and type are checked first because operator[] on a const json needs the key to
    // exist and get<std::string>() throws on another type. Further members are ignored.
    for (const char* member : {"id", "name", "picture"}) {
        if (!j.contains(member) || !j[member].is_string()) {
            error = where + "." + member + ": missing or not a text";
            return false;
        }
    }
    // `person` is filled before the id and picture are checked, so after a false return it may
    // hold refused values and must be dropped, as ParseFriendsFile does.
    person.id = j["id"].get<std::string>();
    person.name = j["name"].get<std::string>();
    person.picture = j["picture"].get<std::string>();
    if (!IsPlainSocialId(person.id)) {
        error = where + ".id: not 1 to 64 letters, digits, '-' or '_'";
        return false;
    }
    // An empty picture is allowed and means the person has none; PictureJson then reports a
    // silhouette.
    if (!person.picture.empty() && !IsHttpAddress(person.picture)) {
        error = where + ".picture: not an http or https address";
        return false;
    }
    return true;
}

// The value of `name` in a query ("a=1&b=2"), empty when absent.
std::string QueryValue(const std::string& query, const std::string& name) {
    std::size_t at = 0;
    // For "a=1&b=2" (7 characters) the parts are [0,3) and [4,7); then `at` becomes 8 and the loop
    // ends. The first match wins, and the value is returned as written, without percent-decoding.
    while (at <= query.size()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string part = query.substr(at, end - at);
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// Takes plain digits only, so "-5" gives the fallback while "0" gives 0. At most six digits keep
// the value to 999999, which std::stoi can't overflow on; "1000000" gives the fallback too.
int QueryInt(const std::string& query, const std::string& name, int fallback) {
    const std::string text = QueryValue(query, name);
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::stoi(text);
}

// A failed reply carries its message twice: inside `raw`, as a JSON reply would, and in `error`,
// which callers test. `raw` must be built first, since the text is then moved away.
SocialResult SocialError(std::string error) {
    SocialResult r;
    r.raw = json{{"error", {{"message", error}}}}.dump();
    r.error = std::move(error);
    return r;
}

// The sizes are echoed from the request; the address stays the same whatever size is asked for.
json PictureJson(const SocialPerson& p, int width, int height) {
    return json{{"url", p.picture},
                {"width", width},
                {"height", height},
                {"is_silhouette", p.picture.empty()}};
}

}  // namespace

// One bad entry refuses the whole file, so a caller never gets part of a list. `error` is written
// on failure and not cleared on success.
std::optional<SocialFriendsFile> ParseFriendsFile(const std::string& text, std::string& error) {
    if (!JsonNestsWithin(text)) {
        error = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return std::nullopt;
    }
    // The `false` turns off exceptions: broken text gives a discarded value, tested next.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not an object";
        return std::nullopt;
    }
    SocialFriendsFile file;
    file.me = SocialPerson{"me", "You", ""};
    if (j.contains("me") && !ReadSocialPerson(j["me"], "me", file.me, error))
        return std::nullopt;
    if (!j.contains("friends") || !j["friends"].is_array()) {
        error = "friends: missing or not a list";
        return std::nullopt;
    }
    const json& list = j["friends"];
    // The full length is kept before the cut so that people() can tell that some were left out: a
    // list of 6000 gives `listed` 6000 and 5000 friends.
    file.listed = list.size();
    const std::size_t read = std::min(list.size(), SocialFriendsFile::MAX_FRIENDS);
    file.friends.reserve(read);
    std::unordered_set<std::string> ids;
    for (std::size_t i = 0; i < read; ++i) {
        SocialPerson p;
        if (!ReadSocialPerson(list[i], "friends[" + std::to_string(i) + "]", p, error))
            return std::nullopt;
        // "me" and the player's own id are reserved because Graph resolves both to the player and
        // then searches the friends, where a friend with the same id would take the player's
        // place.
        if (p.id == "me" || p.id == file.me.id) {
            error = "friends[" + std::to_string(i) + "].id: \"" + p.id + "\" is the player's own";
            return std::nullopt;
        }
        // insert() returns false in `second` for an id already in the set. Unique ids let a
        // picture request or an app request mean one person.
        if (!ids.insert(p.id).second) {
            error = "friends[" + std::to_string(i) + "].id: \"" + p.id + "\" is given twice";
            return std::nullopt;
        }
        file.friends.push_back(std::move(p));
    }
    return file;
}

// False means either logged out or broken, and only `error` tells them apart. It is not cleared
// here, so the caller passes it in empty.
bool ParseSessionFile(const std::string& text, std::string& error) {
    // A session nested deeper than any this network writes is refused before it is parsed.
    if (!JsonNestsWithin(text)) {
        error = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return false;
    }
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "not an object";
        return false;
    }
    const auto it = j.find("loggedIn");
    if (it == j.end()) return false;
    if (!it->is_boolean()) {
        error = "loggedIn: not true or false";
        return false;
    }
    return it->get<bool>();
}

// A negative delay becomes 0. Even then an answer waits for the next Advance, so callbacks still
// never run inside the call that asked.
SampleSocialNetwork::SampleSocialNetwork(std::filesystem::path folder,
                                         std::filesystem::path sampleFile, float answerDelay)
    : folder_(std::move(folder)),
      sampleFile_(std::move(sampleFile)),
      answerDelay_(std::max(0.0f, answerDelay)) {}

std::filesystem::path SampleSocialNetwork::requestsLog() const {
    return folder_.empty() ? std::filesystem::path() : folder_ / REQUESTS_LOG;
}

// Reads the file on the first call and keeps the outcome, even a failed one, so a broken file is
// warned about once and later edits are not seen by this object. The returned reference stays good
// for the object's life, since people_ is not replaced once set.
const SocialFriendsFile& SampleSocialNetwork::people() {
    if (people_) return *people_;
    std::filesystem::path file = sampleFile_;
    std::error_code ec;
    if (!folder_.empty()) {
        file = folder_ / FRIENDS_FILE;
        // A friends file already in the folder is left alone, so a person's edits last. With no
        // folder the sample file itself is read.
        if (!std::filesystem::exists(file, ec)) {
            std::filesystem::create_directories(folder_, ec);
            // This call sets `ec` anew, so the warning below speaks of the copy and not of
            // creating the folder. After a failed copy the code still goes on to read `file`.
            std::filesystem::copy_file(sampleFile_, file, ec);
            if (ec) {
                Debug::Warning(file.string() + ": the sample friends could not be copied from " +
                               sampleFile_.string() + ": " + ec.message());
            }
        }
    }
    std::string error;
    const auto text = ReadRegularFile(file, MAX_FRIENDS_FILE, error);
    std::optional<SocialFriendsFile> read;
    if (text) {
        read = ParseFriendsFile(*text, error);
        if (!read) error = file.string() + ": " + error;
    } else {
        error = file.string() + ": " + error;
    }
    if (!read) {
        Debug::Warning(error + "; the social network has no friends");
        read = SocialFriendsFile{SocialPerson{"me", "You", ""}, {}};
    } else if (read->listed > read->friends.size()) {
        Debug::Warning(file.string() + ": only the first " + std::to_string(read->friends.size()) +
                       " of its " + std::to_string(read->listed) + " friends are read");
    }
    people_ = std::move(read);
    return *people_;
}

void SampleSocialNetwork::Init(std::function<void()> onInitComplete,
                               std::function<void(bool)> onHideGame) {
    onHideGame_ = std::move(onHideGame);
    if (!folder_.empty()) {
        // No file is the first run (logged out); anything else that is not a sound session
        // is logged and counts as logged out too.
        const std::filesystem::path file = folder_ / SESSION_FILE;
        std::error_code ec;
        // symlink_status does not follow links, so a link to a missing target counts as something
        // there and is not mistaken for a first run.
        if (std::filesystem::symlink_status(file, ec).type() !=
            std::filesystem::file_type::not_found) {
            std::string error;
            const auto text = ReadRegularFile(file, MAX_SESSION_FILE, error);
            // When the text can't be read, loggedIn_ keeps its value, which is false in a new
            // object.
            if (text) loggedIn_ = ParseSessionFile(*text, error);
            if (!error.empty())
                Debug::Warning(file.string() + ": " + error + "; the player is logged out");
        }
    }
    // Being ready is queued like any other answer: initialized_ turns true in the Advance that
    // delivers it, just before the caller's callback runs.
    Answer({}, [this, done = std::move(onInitComplete)](const SocialResult&) {
        initialized_ = true;
        if (done) done();
    });
}

void SampleSocialNetwork::Answer(SocialResult result, SocialCallback callback) {
    pending_.push_back(Pending{answerDelay_, std::move(result), std::move(callback)});
}

void SampleSocialNetwork::Advance(float seconds) {
    // Time is taken off before anything is delivered, so answers asked for by a callback below
    // don't lose this step's seconds.
    for (Pending& p : pending_) p.left -= seconds;
    // Due answers in the order they were asked; an answer may ask again (appended).
    std::vector<Pending> due;
    // The stable partition keeps the waiting and the due answers in the order asked. The small
    // tolerance stops float rounding from holding an answer back a step: 0.0000005 seconds left
    // counts as due.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [](const Pending& p) { return p.left > 1e-6f; });
    // Due answers leave pending_ before any callback runs, because a callback may append to it,
    // which could invalidate references into the vector. What it appends waits for a later
    // Advance, even with no delay.
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    for (Pending& p : due) {
        if (p.callback) p.callback(p.result);
    }
}

// Counts the request even when there is no folder to log to, because the ids of posts and app
// requests are taken from this count.
void SampleSocialNetwork::Record(const std::string& jsonLine) {
    ++requests_;
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::ofstream out(folder_ / REQUESTS_LOG, std::ios::app);
    out << jsonLine << '\n';
    if (!out) Debug::Warning((folder_ / REQUESTS_LOG).string() + ": cannot be written");
}

// Writes the current loggedIn_, so set that first. "user" is for the reader of the file:
// ParseSessionFile looks at "loggedIn" alone.
void SampleSocialNetwork::SaveSession() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::ofstream out(folder_ / SESSION_FILE, std::ios::trunc);
    out << json{{"loggedIn", loggedIn_}, {"user", people().me.id}}.dump() << '\n';
    if (!out) Debug::Warning((folder_ / SESSION_FILE).string() + ": cannot be written");
}

// A player already logged in is answered without a panel, even while a share is on show, and is
// granted whatever was asked for. Otherwise the callback is held in panelCallback_ until Confirm
// or Cancel; there is room for one, so a second request is refused and not queued.
void SampleSocialNetwork::LogIn(const std::vector<std::string>& permissions,
                                SocialCallback callback) {
    const json granted = permissions;
    if (loggedIn_) {
        Answer(SocialResult{json{{"user_id", people().me.id}, {"granted_permissions", granted}}.dump(),
                            {}, false},
               std::move(callback));
        return;
    }
    if (panel_ != Panel::None) {
        Answer(SocialError("another request is on show"), std::move(callback));
        return;
    }
    panel_ = Panel::Login;
    panelText_ = "Log in as " + people().me.name + " (a local profile)";
    panelPermissions_ = permissions;
    panelCallback_ = std::move(callback);
    if (onHideGame_) onHideGame_(false);
}

void SampleSocialNetwork::LogInWithPublishPermissions(const std::vector<std::string>& permissions,
                                                      SocialCallback callback) {
    LogIn(permissions, std::move(callback));
}

void SampleSocialNetwork::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                   SocialCallback callback) {
    LogIn(permissions, std::move(callback));
}

// The panel state is cleared before onHideGame_ runs, so that hook already sees no panel. The
// callback is reset by hand because a moved-from std::function has an unspecified value.
SampleSocialNetwork::Panel SampleSocialNetwork::ClosePanel(SocialCallback& callback) {
    const Panel was = std::exchange(panel_, Panel::None);
    callback = std::move(panelCallback_);
    panelCallback_ = nullptr;
    if (onHideGame_) onHideGame_(true);
    return was;
}

// Closes the panel first, then applies its effect, records it and queues the reply. For a log-in,
// loggedIn_ is true at once, before the callback is delivered.
bool SampleSocialNetwork::Confirm() {
    if (panel_ == Panel::None) return false;
    SocialCallback callback;
    const Panel was = ClosePanel(callback);
    if (was == Panel::Login) {
        loggedIn_ = true;
        SaveSession();
        Record(json{{"at", WallClock::Now()}, {"kind", "login"},
                    {"permissions", panelPermissions_}, {"user", people().me.id}}
                   .dump());
        Answer(SocialResult{json{{"user_id", people().me.id},
                                 {"granted_permissions", panelPermissions_}}
                                .dump(),
                            {}, false},
               std::move(callback));
    } else {
        // Must come before Record raises the count: with requests_ at 4 the post is
        // "sample-post-5", and Record then makes the count 5.
        const std::string post = "sample-post-" + std::to_string(requests_ + 1);
        // The share texts come from the caller; the `replace` handler swaps invalid UTF-8 for a
        // replacement character, where a plain dump() would throw.
        Record(json{{"at", WallClock::Now()}, {"kind", "share"}, {"link", panelText_},
                    {"title", share_[0]}, {"description", share_[1]}, {"picture", share_[2]},
                    {"posted", true}, {"post", post}}
                   .dump(-1, ' ', false, json::error_handler_t::replace));
        Answer(SocialResult{json{{"postId", post}, {"posted", true}}.dump(), {}, false},
               std::move(callback));
    }
    return true;
}

// Changes neither loggedIn_ nor the session file. The reply has an empty `error`, so a caller must
// look at `cancelled` to tell it from success.
bool SampleSocialNetwork::Cancel() {
    if (panel_ == Panel::None) return false;
    SocialCallback callback;
    const Panel was = ClosePanel(callback);
    Record(json{{"at", WallClock::Now()},
                {"kind", was == Panel::Login ? "login" : "share"},
                {"cancelled", true}}
               .dump());
    Answer(SocialResult{R"({"cancelled":true})", {}, true}, std::move(callback));
    return true;
}

// Works out the reply at once, without queueing or recording. "/me/invitable_friends?limit=2"
// becomes path "me/invitable_friends" and query "limit=2".
SocialResult SampleSocialNetwork::Graph(const std::string& request) {
    std::string path = request;
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    const std::size_t q = path.find('?');
    const std::string query = q == std::string::npos ? std::string() : path.substr(q + 1);
    // The query is copied out above, before this cut. Without a '?', q is npos and the whole path
    // stays.
    path = path.substr(0, q);
    if (!loggedIn_) return SocialError("the player is not logged in");
    const SocialFriendsFile& file = people();
    if (path == "me") return SocialResult{json{{"id", file.me.id}, {"name", file.me.name}}.dump(), {}, false};
    if (path == "me/invitable_friends") {
        // limit=0 gives an empty list, as the loop stops before the first friend; a missing or
        // malformed limit gives 25.
        const int limit = QueryInt(query, "limit", 25);
        json data = json::array();
        for (const SocialPerson& p : file.friends) {
            if (static_cast<int>(data.size()) >= limit) break;
            data.push_back(json{{"id", p.id},
                                {"name", p.name},
                                {"picture", {{"data", PictureJson(p, 100, 100)}}}});
        }
        return SocialResult{json{{"data", std::move(data)}}.dump(), {}, false};
    }
    const std::size_t slash = path.find('/');
    // The rest after the first slash must be exactly "/picture", so "anna/picture/large" falls
    // through to the error at the end.
    if (slash != std::string::npos && path.substr(slash) == "/picture") {
        const std::string id = path.substr(0, slash);
        const SocialPerson* who = id == "me" || id == file.me.id ? &file.me : nullptr;
        for (const SocialPerson& p : file.friends)
            if (p.id == id) who = &p;
        if (who == nullptr) return SocialError("no such person: \"" + id + "\"");
        const int width = QueryInt(query, "width", 50), height = QueryInt(query, "height", 50);
        return SocialResult{json{{"data", PictureJson(*who, width, height)}}.dump(), {}, false};
    }
    return SocialError("the sample network does not answer \"" + path + "\"");
}

// The reply is fixed when asked and only its delivery waits: a player who logs in meanwhile still
// gets the "not logged in" error. Failed requests are recorded too, with their error.
void SampleSocialNetwork::GraphGet(const std::string& path, SocialCallback callback) {
    SocialResult result = Graph(path);
    Record(json{{"at", WallClock::Now()}, {"kind", "graph"}, {"path", path},
                {"error", result.error}}
               .dump(-1, ' ', false, json::error_handler_t::replace));
    Answer(std::move(result), std::move(callback));
}

// All or nothing: one id that is not among the friends read fails the whole request, and the first
// such id is named.
void SampleSocialNetwork::AppRequest(const std::string& message,
                                     const std::vector<std::string>& to, const std::string& title,
                                     SocialCallback callback) {
    SocialResult result;
    if (!loggedIn_) {
        result = SocialError("the player is not logged in");
    } else if (to.empty()) {
        result = SocialError("no recipients");
    } else {
        const auto& friends = people().friends;
        for (const std::string& id : to) {
            const bool known = std::any_of(friends.begin(), friends.end(),
                                           [&](const SocialPerson& p) { return p.id == id; });
            if (!known) {
                result = SocialError("not a friend: \"" + id + "\"");
                break;
            }
        }
    }
    // Numbered like a post, from the count before Record. A failed request uses up its number too,
    // though its reply doesn't show the id.
    const std::string request = "sample-request-" + std::to_string(requests_ + 1);
    if (result.error.empty()) result.raw = json{{"request", request}, {"to", to}}.dump();
    Record(json{{"at", WallClock::Now()}, {"kind", "appRequest"}, {"title", title},
                {"message", message}, {"to", to}, {"error", result.error}}
               .dump(-1, ' ', false, json::error_handler_t::replace));
    Answer(std::move(result), std::move(callback));
}

// Refusals are answered but not recorded. An accepted share is recorded once the player confirms
// or cancels; until then its texts wait in share_ and its link in panelText_.
void SampleSocialNetwork::ShareLink(const std::string& link, const std::string& title,
                                    const std::string& description, const std::string& picture,
                                    SocialCallback callback) {
    if (!loggedIn_ || panel_ != Panel::None) {
        Answer(SocialError(!loggedIn_ ? "the player is not logged in" : "another request is on show"),
               std::move(callback));
        return;
    }
    share_ = {title, description, picture};
    panel_ = Panel::Share;
    panelText_ = link;
    panelCallback_ = std::move(callback);
    if (onHideGame_) onHideGame_(false);
}

// Needs no log-in and queues no answer; it still raises the request count.
void SampleSocialNetwork::ActivateApp() {
    Record(json{{"at", WallClock::Now()}, {"kind", "activateApp"}}.dump());
}

}  // namespace orbrail
