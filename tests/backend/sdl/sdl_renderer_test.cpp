#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <SDL.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera.h"
#include "engine/engine.h"
#include "backend/sdl/font.h"
#include "backend/sdl/offscreen.h"
#include "backend/sdl/sdl_renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "support/fifo.h"

namespace orbrail::sdl {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb At(const art::Image& image, glm::vec2 screen) {
    const std::uint8_t* p = image.Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    return {p[0], p[1], p[2]};
}

SpriteRenderer* Sprite(const char* picture, glm::vec3 at, float size, int order) {
    Node* n = Node::Create(picture);
    n->SetPosition(at);
    auto* s = n->AddComponent<SpriteRenderer>(picture, glm::vec2(size));
    s->sortingOrder = order;
    s->rolling = true;  // pictures without a rolling look are drawn flat all the same
    return s;
}

class Drawn : public testing::Test {
  protected:
    // Draws the scene twice: composited straight into the target surface, and through a
    // frame texture copied to it. The two frames must be the same.
    art::Image Draw(int width = 540, int height = 960) {
        Offscreen direct(width, height), copied(width, height);
        SdlRenderer straight(direct.renderer(), fonts, direct.surface());
        SdlRenderer viaTexture(copied.renderer(), fonts);
        straight.Render(engine);
        viaTexture.Render(engine);
        stats = straight.LastFrame();
        art::Image image = direct.Read();
        EXPECT_EQ(image.rgba, copied.Read().rgba) << "the two ways to the target differ";
        return image;
    }
    TtfSession ttf;
    std::shared_ptr<Fonts> fonts = std::make_shared<Fonts>();
    Engine engine;
    SdlRenderer::Stats stats;
};

TEST_F(Drawn, SpritesLandAtTheirWorldPlaceInSortingOrder) {
    // Red (colour 1) on top of blue (colour 4) though blue was made later.
    Sprite("marble/Sphere1", {1.0f, 2.0f, 0.0f}, 1.0f, 5);
    Sprite("marble/Sphere4", {1.0f, 2.0f, 0.0f}, 2.0f, 1);
    SpriteRenderer* hidden = Sprite("marble/Sphere3", {-2.0f, -3.0f, 0.0f}, 1.0f, 9);
    hidden->visible = false;
    const art::Image image = Draw();
    EXPECT_EQ(stats.sprites, 2);
    EXPECT_EQ(stats.marbles, 2);
    const glm::vec2 centre = Camera::main().WorldToScreen({1.0f, 2.0f, 0.0f});
    const Rgb red = At(image, centre + glm::vec2(-8, 12));  // inside the red marble
    EXPECT_GT(red.r, red.b + 60);
    const Rgb blue = At(image, centre + glm::vec2(0, 45));  // only the big blue one reaches
    EXPECT_GT(blue.b, blue.r + 40);
    const Rgb empty = At(image, Camera::main().WorldToScreen({-2.0f, -3.0f, 0.0f}));
    EXPECT_LT(empty.r + empty.g + empty.b, 120) << "an invisible sprite is not drawn";
}

TEST_F(Drawn, TheDesignAreaIsLetterboxedInAWideViewport) {
    Sprite("bg/3", {0, 0, 1}, 40.0f, -100);  // far larger than the design area
    const art::Image image = Draw(960, 540);
    Camera::main().SetViewport(960, 540);
    const Camera::Rect box = Camera::main().Letterbox();
    ASSERT_GT(box.x, 100.0f);
    const Rgb bar = At(image, {box.x * 0.5f, 270.0f});
    EXPECT_EQ(bar.r + bar.g + bar.b, 0);
    const Rgb inside = At(image, {480.0f, 270.0f});
    EXPECT_GT(inside.r + inside.g + inside.b, 100);
}

TEST_F(Drawn, AMarbleTurnedIn3dShowsAnotherSurfaceUnderTheSameLight) {
    SpriteRenderer* m = Sprite("marble/Sphere2", {0, 0, 0}, 3.0f, 0);
    const art::Image before = Draw();
    m->node()->SetRotation(glm::angleAxis(1.1f, glm::vec3(0, 1, 0)));
    const art::Image after = Draw();
    EXPECT_NE(before.rgba, after.rgba);
    // A flat turn about z changes nothing of the light: the upper left stays brighter.
    const glm::vec2 c = Camera::main().WorldToScreen({0, 0, 0});
    for (const art::Image* image : {&before, &after}) {
        const Rgb lit = At(*image, c + glm::vec2(-50, -50));
        const Rgb shade = At(*image, c + glm::vec2(55, 55));
        EXPECT_GT(lit.r + lit.g + lit.b, shade.r + shade.g + shade.b);
    }
}

TEST_F(Drawn, TextsAreDrawnWithTheSystemFont) {
    if (!fonts->Available()) GTEST_SKIP() << "no DejaVu font on this machine";
    Node* n = Node::Create("Score");
    n->SetPosition({0, 0, 0});
    n->AddComponent<TextRenderer>("8888", 2.0f)->color = glm::vec4(1, 1, 0, 1);
    const art::Image image = Draw();
    EXPECT_EQ(stats.texts, 1);
    int yellow = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        yellow += image.rgba[i] > 200 && image.rgba[i + 1] > 200 && image.rgba[i + 2] < 80;
    }
    EXPECT_GT(yellow, 500);
}

TEST_F(Drawn, UnknownPicturesAreSkippedNotFatal) {
    Sprite("no/such/picture", {0, 0, 0}, 1.0f, 0);
    Sprite("marble/Sphere5", {2, 0, 0}, 1.0f, 0);
    Draw();
    EXPECT_EQ(stats.sprites, 1);
}

}  // namespace
}  // namespace orbrail::sdl

namespace orbrail::sdl {
namespace {

// Only a sprite marked rolling is shaded from its 3D rotation: the same marble picture
// unmarked is the still picture, which a turn about y does not change.
TEST_F(Drawn, OnlyRollingSpritesAreShadedFromTheirRotation) {
    SpriteRenderer* rolling = Sprite("marble/Sphere2", {-2, 0, 0}, 2.0f, 0);
    SpriteRenderer* still = Sprite("marble/Sphere2", {2, 0, 0}, 2.0f, 0);
    still->rolling = false;
    const auto region = [](const art::Image& image, glm::vec3 at) {
        const glm::vec2 c = Camera::main().WorldToScreen(at);
        std::vector<std::uint8_t> out;
        for (int dy = -40; dy <= 40; dy += 4)
            for (int dx = -40; dx <= 40; dx += 4) {
                const std::uint8_t* p = image.Pixel(static_cast<int>(c.x) + dx,
                                                    static_cast<int>(c.y) + dy);
                out.insert(out.end(), p, p + 3);
            }
        return out;
    };
    const art::Image before = Draw();
    EXPECT_EQ(stats.marbles, 1);
    for (SpriteRenderer* s : {rolling, still})
        s->node()->SetRotation(glm::angleAxis(1.1f, glm::vec3(0, 1, 0)));
    const art::Image after = Draw();
    EXPECT_NE(region(before, {-2, 0, 0}), region(after, {-2, 0, 0}));
    EXPECT_EQ(region(before, {2, 0, 0}), region(after, {2, 0, 0}));
}

// A text's alignment puts its left edge, middle or right edge at the node, on both paths.
TEST_F(Drawn, TextAlignmentPlacesTheEdgeAtTheNode) {
    if (!fonts->Available()) GTEST_SKIP() << "no DejaVu font on this machine";
    const glm::vec2 at = Camera::main().WorldToScreen({0, 0, 0});
    struct Case {
        TextRenderer::Alignment alignment;
        int left, right;  // columns (relative to the node) that must hold ink / be blank
    };
    for (const Case& c : {Case{TextRenderer::Alignment::Left, 30, -30},
                          Case{TextRenderer::Alignment::Right, -30, 30}}) {
        Engine local;
        Node* n = Node::Create("Label");
        auto* t = n->AddComponent<TextRenderer>("MMMMMM", 1.0f);
        t->alignment = c.alignment;
        Offscreen direct(540, 960), copied(540, 960);
        SdlRenderer a(direct.renderer(), fonts, direct.surface());
        SdlRenderer b(copied.renderer(), fonts);
        a.Render(local);
        b.Render(local);
        const art::Image image = direct.Read();
        EXPECT_EQ(image.rgba, copied.Read().rgba);
        const auto ink = [&](int dx) {
            int sum = 0;
            for (int dy = -20; dy <= 20; ++dy) {
                const std::uint8_t* p = image.Pixel(static_cast<int>(at.x) + dx,
                                                    static_cast<int>(at.y) + dy);
                sum += p[0] > 200;
            }
            return sum;
        };
        EXPECT_GT(ink(c.left), 0);
        EXPECT_EQ(ink(c.right), 0);
    }
}

// A renderer that keeps its target draws only what changed over the last frame, and the
// frame is the one a fresh renderer draws whole.
TEST_F(Drawn, FramesDrawnOverTheLastOneMatchAFreshFrame) {
    Sprite("bg/2", {0, 0, 1}, 16.0f, -100);
    std::vector<SpriteRenderer*> marbles;
    for (int i = 0; i < 6; ++i)
        marbles.push_back(Sprite("marble/Sphere3", {static_cast<float>(i) - 3.0f, 1.0f, 0}, 0.8f, 0));
    SpriteRenderer* effect = Sprite("fx/explode", {0, -3, 0}, 2.0f, 5);
    Node* label = Node::Create("Label");
    auto* text = label->AddComponent<TextRenderer>("100", 0.6f);
    Offscreen kept(180, 320);
    SdlRenderer renderer(kept.renderer(), fonts, kept.surface());
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 1) marbles[2]->node()->SetPosition({0.5f, 2.0f, 0});
        if (frame == 2) marbles[4]->node()->SetRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
        if (frame == 3) text->text = "1250";
        if (frame == 4) effect->color.a = 0.0f;  // gone
        renderer.Render(engine);
        const long changed = renderer.LastFrame().changedPixels;
        if (frame == 0) {
            EXPECT_EQ(changed, 180L * 320);
        } else {
            EXPECT_GT(changed, 0);
            EXPECT_LT(changed, 180L * 320 / 4);
        }
        EXPECT_EQ(kept.Read().rgba, Draw(180, 320).rgba);
    }
    renderer.Render(engine);
    EXPECT_EQ(renderer.LastFrame().changedPixels, 0) << "nothing moved";
    EXPECT_FALSE(renderer.TakeChanges().empty()) << "what the frames drew is still to be shown";
    EXPECT_TRUE(renderer.TakeChanges().empty());
}

TEST_F(Drawn, OnePictureShownLargeInTwoShapesAtOnceIsDrawnRightInBoth) {
    // A dialog's panel and, above it, the advert banner's strip: both "ui/Panel", large.
    const auto panel = [](glm::vec3 at, glm::vec2 size, int order) {
        Node* n = Node::Create("Panel");
        n->SetPosition(at);
        n->AddComponent<SpriteRenderer>("ui/Panel", size)->sortingOrder = order;
        return n;
    };
    panel({0, 0, 0}, {7.0f, 9.5f}, 300);
    const art::Image alone = Draw();
    Node* banner = panel({0, 7.35f, 0}, {9.0f, 1.3f}, 600);
    Offscreen kept(540, 960);
    SdlRenderer renderer(kept.renderer(), fonts, kept.surface());
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        renderer.Render(engine);
        const art::Image both = kept.Read();
        // The dialog's panel (pixels 270 +- 210, 480 +- 285) is as it is drawn alone.
        int differ = 0;
        for (int y = 200; y < 760; y += 4)
            for (int x = 62; x < 478; x += 4)
                differ += std::memcmp(both.Pixel(x, y), alone.Pixel(x, y), 3) != 0 ? 1 : 0;
        EXPECT_EQ(differ, 0);
    }
    EXPECT_NE(banner, nullptr);
}

// Marbles that roll alike (a chain) are re-shaded about half each frame, not all of them
// on one frame and none on the next; marbles that stand still are not shaded again.
TEST_F(Drawn, AChainRollingAlikeIsShadedEvenlyOverFrames) {
    std::vector<SpriteRenderer*> chain;
    for (int i = 0; i < 10; ++i)
        chain.push_back(Sprite("marble/Sphere1", {static_cast<float>(i) - 4.5f, 0, 0}, 0.8f, 0));
    Offscreen target(540, 960);
    SdlRenderer renderer(target.renderer(), fonts);
    float angle = 0;
    for (int frame = 0; frame < 12; ++frame) {
        for (SpriteRenderer* m : chain)
            m->node()->SetRotation(glm::angleAxis(glm::radians(angle), glm::vec3(0, 1, 0)));
        renderer.Render(engine);
        const int shaded = renderer.LastFrame().shaded;
        if (frame == 0) {
            EXPECT_EQ(shaded, 10);
        }
        if (frame >= 2) {
            EXPECT_TRUE(shaded >= 4 && shaded <= 6) << "frame " << frame << ": " << shaded;
        }
        angle += 1.3f;  // a chain's usual turn per frame, degrees
    }
    renderer.Render(engine);  // the half that turned since last shading may catch up once
    for (int frame = 0; frame < 2; ++frame) {
        renderer.Render(engine);
        EXPECT_EQ(renderer.LastFrame().shaded, 0);
    }
}

}  // namespace
}  // namespace orbrail::sdl

namespace orbrail::sdl {
namespace {

// A background is kept in the picture folder the first time it is drawn and read back by a
// later renderer instead of being drawn; a kept copy cut short is drawn and kept anew; and
// whatever a level calls its background, the kept files stay inside the folder.
TEST_F(Drawn, BackgroundsAreKeptBetweenRunsAndADamagedCopyIsDrawnAnew) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("orbrail-pictures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Node* n = Node::Create("Background");
    auto* sprite = n->AddComponent<SpriteRenderer>("bg/3", glm::vec2(4.0f, 7.0f));
    const auto frame = [&](bool keep) {
        Offscreen target(270, 480);
        SdlRenderer renderer(target.renderer(), fonts, target.surface());
        if (keep) renderer.KeepPicturesIn(dir);
        renderer.Render(engine);
        return target.Read();
    };
    const art::Image drawn = frame(false);
    EXPECT_EQ(frame(true).rgba, drawn.rgba);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::filesystem::path kept = files[0];
    EXPECT_EQ(kept.filename().string().rfind("picture-v" + std::to_string(art::PICTURE_VERSION) +
                                                 "-bg3-",
                                             0),
              0u)
        << kept;
    const auto size = std::filesystem::file_size(kept);

    // Read back, not drawn: a kept copy made clear shows the backdrop where the picture was.
    {
        std::fstream f(kept, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(16);
        const std::vector<char> clear(size - 16, 0);
        f.write(clear.data(), static_cast<std::streamsize>(clear.size()));
    }
    const art::Image fromClear = frame(true);
    EXPECT_NE(fromClear.rgba, drawn.rgba);
    const std::uint8_t* middle = fromClear.Pixel(135, 240);
    EXPECT_EQ(middle[0], 24);  // the backdrop behind every picture
    EXPECT_EQ(middle[2], 34);

    std::filesystem::resize_file(kept, size - 1);
    EXPECT_EQ(frame(true).rgba, drawn.rgba);
    EXPECT_EQ(std::filesystem::file_size(kept), size);

    sprite->sprite = "bg/../../escaped";
    frame(true);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        EXPECT_EQ(entry.path().parent_path(), dir);
        EXPECT_EQ(entry.path().extension(), ".rgba") << entry.path();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orbrail::sdl

namespace orbrail::sdl {
namespace {

// The flat white that dims the board is kept as one row standing for all of them (a cover
// larger than the screen would otherwise keep tens of MiB), and shows exactly as the same
// white drawn whole: straight, tinted, turned, mirrored and over the letterbox's edge.
TEST_F(Drawn, AFlatPictureKeptAsOneRowShowsAsTheWholePicture) {
    art::RegisterDrawing("test/White", 1.0f, [](art::Canvas& c) {
        c.Fill([](glm::vec2) { return -1.0f; }, art::Hex(0xffffff));
    });
    Sprite("bg/2", {0, 0, 1}, 16.0f, -100);
    std::vector<SpriteRenderer*> plain;
    const auto add = [&](glm::vec3 at, glm::vec2 size, glm::vec4 tint, float turn) {
        SpriteRenderer* s = Sprite("ui/Plain", at, 1.0f, 10 + static_cast<int>(plain.size()));
        s->rolling = false;
        s->size = size;
        s->color = tint;
        s->node()->SetRotation(glm::angleAxis(turn, glm::vec3(0, 0, 1)));
        plain.push_back(s);
    };
    add({0.3f, 0.1f, 0}, {40.0f, 40.0f}, {0.02f, 0.03f, 0.07f, 0.6f}, 0.0f);  // the dimming
    add({-1.17f, 3.31f, 0}, {5.03f, 1.37f}, {1, 1, 1, 1}, 0.0f);
    add({2.0f, -2.0f, 0}, {-3.0f, 2.2f}, {0.4f, 0.8f, 0.2f, 0.9f}, 0.0f);     // mirrored
    add({-2.0f, -4.0f, 0}, {2.5f, 1.5f}, {0.9f, 0.3f, 0.3f, 0.7f}, 0.6f);      // turned
    add({1.5f, 5.5f, 0}, {0.9f, 0.5f}, {0.2f, 0.4f, 0.9f, 1.0f}, 0.5f);       // turned, small
    const art::Image flat = Draw();
    Offscreen target(540, 960);
    SdlRenderer renderer(target.renderer(), fonts, target.surface());
    renderer.Render(engine);
    const std::size_t flatBytes = renderer.KeptPictureBytes();

    for (SpriteRenderer* s : plain)
        s->sprite = "test/White";
    const art::Image whole = Draw();
    SdlRenderer wholeRenderer(target.renderer(), fonts, target.surface());
    wholeRenderer.Render(engine);
    art::UnregisterDrawing("test/White");
    EXPECT_EQ(flat.rgba, whole.rgba);
    // The 40 x 40 cover alone is 2400 x 2400 pixels, 22 MiB drawn whole.
    EXPECT_GT(wholeRenderer.KeptPictureBytes(), flatBytes + (20u << 20));
    EXPECT_LT(flatBytes, 960u * 960 * 4 + (64u << 10)) << "the background and a row of each";
}

}  // namespace
}  // namespace orbrail::sdl

namespace orbrail::sdl {
namespace {

// One picture at two large sizes of one shape in a frame (the dimming behind a dialog and a
// square of the dialog) keeps both: neither is drawn again in the next frames, and the
// frame's items never point at a size dropped under them. The sizes of that shape the frame
// does not show go when another is kept (the window was resized).
TEST_F(Drawn, TwoLargeSizesOfAPictureShownTogetherAreBothKept) {
    art::RegisterDrawing("test/Grey", 1.0f, [](art::Canvas& c) {
        c.Fill([](glm::vec2) { return -1.0f; }, art::Hex(0x808080));
    });
    SpriteRenderer* cover = Sprite("test/Grey", {0, 0, 0}, 1.0f, 1);
    cover->rolling = false;
    cover->size = {20.0f, 20.0f};
    cover->color.a = 0.5f;
    SpriteRenderer* row = Sprite("test/Grey", {0, 2, 0}, 1.0f, 2);
    row->rolling = false;
    row->size = {6.0f, 6.0f};
    Offscreen target(540, 960);
    SdlRenderer renderer(target.renderer(), fonts, target.surface());
    renderer.Render(engine);
    EXPECT_EQ(renderer.LastFrame().picturesKept, 2);
    const std::size_t both = renderer.KeptPictureBytes();
    const art::Image first = target.Read();
    for (int frame = 0; frame < 2; ++frame) {
        renderer.Invalidate();
        renderer.Render(engine);
        EXPECT_EQ(renderer.LastFrame().picturesKept, 0) << "drawn again";
        EXPECT_EQ(target.Read().rgba, first.rgba);
    }
    row->visible = false;
    cover->size = {19.0f, 19.0f};
    renderer.Render(engine);
    EXPECT_EQ(renderer.LastFrame().picturesKept, 1);
    EXPECT_LT(renderer.KeptPictureBytes(), both) << "the sizes not shown are gone";
    EXPECT_EQ(renderer.KeptPictureBytes(), 1140u * 1140 * 4);
    art::UnregisterDrawing("test/Grey");
}

}  // namespace
}  // namespace orbrail::sdl

namespace orbrail::sdl {
namespace {

// The largest block SDL (and SDL_ttf through it) asks for while it is installed.
class LargestSdlBlock {
  public:
    LargestSdlBlock() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        SDL_SetMemoryFunctions(&Malloc, &Calloc, &Realloc, free_);
        largest_ = 0;
    }
    ~LargestSdlBlock() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    static std::size_t largest() { return largest_; }

  private:
    static void* Malloc(std::size_t n) {
        largest_ = std::max(largest_, n);
        return malloc_(n);
    }
    static void* Calloc(std::size_t n, std::size_t size) {
        largest_ = std::max(largest_, n * size);
        return calloc_(n, size);
    }
    static void* Realloc(void* p, std::size_t n) {
        largest_ = std::max(largest_, n);
        return realloc_(p, n);
    }
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline std::size_t largest_ = 0;
};

TEST(FontMeasure, WidthsAreFoundWithoutDrawingAndWhatMeasuringHoldsDoesNotGrowWithTheText) {
    TtfSession ttf;
    auto fonts = std::make_shared<Fonts>();
    if (!fonts->Available()) GTEST_SKIP() << "no system font";
    // As wide as the drawn line.
    for (const char* text : {"Try Gems!", "50 rubies for installing Gems", "\u00e9t\u00e9 \u2026"}) {
        const art::Image drawn = fonts->Render(text, MEASURE_HEIGHT);
        const auto measured = fonts->Measure(text, MEASURE_HEIGHT);
        ASSERT_TRUE(measured) << text;
        EXPECT_NEAR(*measured, drawn.width, 2) << text;
    }
    // A message as long as a document may carry is measured in pieces: the width of its
    // words, and no block of SDL's on the way grows with it (drawing the line at the measured
    // height needed one of ~width x 64 x 4 bytes).
    std::string words;
    while (words.size() < 8 * 1024) words += "gems rubies marbles ";
    const auto measure = TextMeasure(fonts);
    float width = 0.0f;
    {
        LargestSdlBlock block;
        width = measure(words, 0.5f);
        EXPECT_LT(LargestSdlBlock::largest(), std::size_t{64} * 1024);
    }
    const float one = measure("gems rubies marbles ", 0.5f);
    EXPECT_NEAR(width, one * static_cast<float>(words.size() / 20), one);
    // Without the fonts, the estimate.
    fonts.reset();
    EXPECT_FLOAT_EQ(measure("abcd", 0.5f), TextRenderer::EstimateWidth("abcd", 0.5f));
}

}  // namespace
}  // namespace orbrail::sdl

namespace orbrail::sdl {
namespace {

// A level's track is painted once: drawn again (the same level loaded anew) it is the kept
// picture, a later renderer reads it from the picture folder, a FIFO in place of the kept
// file is passed over and the track painted anew, and a new level's track frees the old
// one before it is drawn, so a level change never holds both.
TEST_F(Drawn, ATrackIsPaintedOnceAndKeptLikeTheBackgrounds) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orbrail-tracks-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto track = [](float y) {
        const std::vector<std::vector<glm::vec2>> tracks = {{{-0.4f, y}, {0.4f, y}, {0.4f, -y}}};
        const std::string name = art::TrackPictureName(tracks, 0.08f);
        art::RegisterDrawing(name, 9.0f / 16.0f, [tracks](art::Canvas& c) {
            for (const auto& t : tracks)
                art::DrawTrack(c, t, 0.08f);
        });
        return name;
    };
    const std::string first = track(0.5f), second = track(-0.3f);
    ASSERT_NE(first, second);
    Node* n = Node::Create("Track");
    auto* sprite = n->AddComponent<SpriteRenderer>(first, glm::vec2(9.0f, 16.0f));

    Offscreen target(270, 480);
    {
        SdlRenderer renderer(target.renderer(), fonts, target.surface());
        renderer.KeepPicturesIn(dir);
        const long before = art::TracksPainted();
        renderer.Render(engine);
        EXPECT_EQ(art::TracksPainted(), before + 1);
        const art::Image shown = target.Read();
        const std::size_t bytes = renderer.KeptPictureBytes();

        // The level loaded again: a new sprite of the same track.
        n->SetActive(false);
        n = Node::Create("Track");
        sprite = n->AddComponent<SpriteRenderer>(first, glm::vec2(9.0f, 16.0f));
        renderer.Render(engine);
        renderer.Render(engine);
        EXPECT_EQ(art::TracksPainted(), before + 1) << "the kept track is shown again";
        EXPECT_EQ(target.Read().rgba, shown.rgba);

        // Another level: its track replaces the last one in memory.
        sprite->sprite = second;
        renderer.Render(engine);
        EXPECT_EQ(art::TracksPainted(), before + 2);
        EXPECT_EQ(renderer.KeptPictureBytes(), bytes) << "the old track was not freed";
    }
    const PictureCache kept(dir);
    const std::filesystem::path file = kept.File(first, 270, 480);
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    sprite->sprite = first;
    {
        SdlRenderer renderer(target.renderer(), fonts, target.surface());
        renderer.KeepPicturesIn(dir);
        const long before = art::TracksPainted();
        renderer.Render(engine);
        EXPECT_EQ(art::TracksPainted(), before) << "read from the picture folder";
    }
    std::filesystem::remove(file);
    MakeFifo(file);
    ExpectReturnsPromptly(file, [&] { EXPECT_FALSE(kept.Load(first, 270, 480)); });
    {
        // The engine is this thread's: the renderer's read was shown above not to wait.
        SdlRenderer renderer(target.renderer(), fonts, target.surface());
        renderer.KeepPicturesIn(dir);
        const long before = art::TracksPainted();
        renderer.Render(engine);
        EXPECT_EQ(art::TracksPainted(), before + 1) << "the FIFO is passed over";
    }
    art::UnregisterDrawing(first);
    art::UnregisterDrawing(second);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orbrail::sdl
