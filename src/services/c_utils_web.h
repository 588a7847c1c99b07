#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/background.h"
#include "engine/routine.h"
#include "engine/texture.h"
#include "platform/web_client.h"

namespace orbrail {
class Behaviour;
}

// The picture cache, the connectivity probes, opening addresses and the store, installed
// apps and the rating and ads flags. CUtils is shared by several subsystems; this header
// holds its online part.
namespace orbrail::CUtils {

using TextureCallback = std::function<void(std::shared_ptr<const Texture>)>;

// The folder of the picture cache under the data folder.
inline constexpr const char* PICTURE_FOLDER = "pictures";

// The cache file of a picture address: the data folder's "pictures" folder and the last
// segment of the address's path (without query or fragment). Nothing, with `reason` set,
// when there is no data folder or the segment is not a plain, safe file name (empty, "." or
// "..", starting with ".", longer than 100 bytes, a character other than letters, digits,
// '.', '_' and '-', or the name of one of the data folder's own files).
std::optional<std::string> PictureFileName(std::string_view url, std::string& reason);
// The cache file's path; empty when the picture cannot be cached (see PictureFileName).
std::string GetLocalPath(std::string_view url);
bool IsCacheExists(std::string_view url);

// Delivers the picture of `url`: from the cache when `useCached` and a cached copy decodes;
// else from the network (the downloaded bytes then replace the cached copy); else, when the
// download fails, does not decode or is answered 304 (asked with the cached copy's
// validators), from the cache after all. The callback is not called when none of these gives
// a picture. Pictures are read, decoded and written on the background thread, so even a
// cached one arrives in a later frame. Start it on the behaviour that owns the callback.
Routine LoadPicture(std::string url, TextureCallback callback, int width, int height,
                    bool useCached);
// A delivered picture is made drawable by the run's ServicesHooks::showPicture.
// A frame waits for a picture's background work as ServicesState::pictureWaitMs says.
// Downloads the picture into the cache; result(true) once it is written. A download that
// fails, is over the size cap or does not decode as a picture writes nothing: result(false).
// A picture cached with validators (ETag, Last-Modified) is asked for conditionally, and a
// 304 keeps the cached file: result(true).
Routine CachePicture(std::string url, std::function<void(bool)> result = {});
// The same within other limits than ServiceSettings' pictureLimits (a document's budget).
Routine CachePicture(std::string url, std::function<void(bool)> result, WebLimits limits);
// Decodes the cached file (on the background thread) and delivers it; result(false) when
// there is none or it does not decode, result(true) after the callback. A picture delivered
// from the cache counts as used for the cache's size cap. result may be absent.
Routine LoadFromLocal(TextureCallback callback, std::string localPath, int width, int height,
                      std::function<void(bool)> result = {});
// The names the picture cache keeps at start: the pictures of the cached promotion document
// of the current API version, the player's own picture and the map friends' pictures.
std::vector<std::string> NamedPictures();
// Tidies the cache folder on the background thread: removes temporaries a stopped run left,
// every picture whose name is not in `keep`, then the pictures used longest ago while the
// folder holds more than ServiceSettings' pictureCacheMaxBytes; logs each removal and then
// calls `done` (may be absent). Does nothing but call `done` when there is no data folder.
Routine PrunePictureCache(std::vector<std::string> keep, std::function<void()> done = {});
// The rectangle (0, 0, width, height) of the texture (cut to its size), pivot at the centre,
// 100 pixels per unit.
Sprite CreateSprite(std::shared_ptr<const Texture> texture, int width, int height);

// GETs the probe address, then calls connectionListener(1) on an error, (2) on an empty
// body, else (0).
void CheckConnection(Behaviour& behaviour, std::function<void(int)> connectionListener);
// GETs the probe address; when that fails, again 2 s later; onDisconnected when both failed.
void CheckDisconnection(Behaviour& behaviour, std::function<void()> onDisconnected);

// Opens an http or https address in the desktop's browser; anything else is refused with a
// log line. Headless runs record the address instead.
bool OpenURL(std::string_view url);
// The store page of an app, and the game's own store page.
void OpenStore(std::string_view id);
void OpenStore();
// Whether an app with this package identifier is installed (a desktop entry of that name).
bool IsAppInstalled(std::string_view packageName);

// Rating: raises the event hub's onLink2Store, opens the game's store page and marks the
// game rated.
void RateGame();
void SetRateGame();
bool IsGameRated();

void SetRemoveAds(bool removed);
bool IsAdsRemoved();

// Control characters and bytes outside ASCII of outside text as \xNN, for log lines and
// listings (line breaks kept when `keepLineBreaks`).
std::string Printable(std::string_view text, bool keepLineBreaks = false);

}  // namespace orbrail::CUtils
