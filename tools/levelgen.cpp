// Writes the fifty campaign levels (assets/levels/Level_N.json) and their path sets
// (assets/paths/<shape>_NN.json). Everything is computed from fixed tables and a fixed
// seeded generator with integer arithmetic, and numbers are written with fixed decimals,
// so running it again writes the same bytes.
//
//   orbrail_levelgen ASSET_DIR           write the files
//   orbrail_levelgen --check ASSET_DIR   exit 1 when a file differs from what would be written
//
// Every level is run through the validator's checks before it is written; a level with a
// problem stops the generator.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/validate_command.h"
#include "chain/attacks.h"

namespace orbrail::levelgen {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int LEVELS = 50;

// Track centres keep inside these (the validator's area less the spline's overshoot).
constexpr double X_MAX = 3.85;
constexpr double Y_TOP = 6.45;
// Lowest track for a sliding cannon, and for a cannon that turns at the bottom.
constexpr double Y_LOW_SLIDING = -3.95;
constexpr double BOTTOM_CANNON_Y = -5.6;
// Path nodes are placed this far apart along the drawn curve.
constexpr double NODE_STEP = 0.7;

// splitmix64: the same sequence on every platform, unlike the standard distributions.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [a, b].
    int Range(int a, int b) {
        return a + static_cast<int>(Next() % static_cast<std::uint64_t>(b - a + 1));
    }

  private:
    std::uint64_t state_;
};

struct P {
    double x = 0;
    double y = 0;
};
P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, double k) {
    return {a.x * k, a.y * k};
}
double Length(P a) {
    return std::hypot(a.x, a.y);
}

using Curve = std::vector<P>;

// Draws a curve by moving and turning; angles in degrees, counter-clockwise positive.
class Turtle {
  public:
    Turtle(P start, double heading) : at_(start), heading_(heading) { curve_.push_back(start); }

    Turtle& Forward(double length) {
        const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.05)));
        const P d{std::cos(heading_ * PI / 180.0), std::sin(heading_ * PI / 180.0)};
        const P from = at_;
        for (int i = 1; i <= steps; ++i)
            Add(from + d * (length * i / steps));
        return *this;
    }
    // Turns by `degrees` along an arc of `radius` (left when degrees > 0).
    Turtle& Arc(double degrees, double radius) {
        const double sign = degrees > 0 ? 1.0 : -1.0;
        const double h0 = heading_ * PI / 180.0;
        const P centre = at_ + P{-std::sin(h0), std::cos(h0)} * (radius * sign);
        const double a0 = std::atan2(at_.y - centre.y, at_.x - centre.x);
        const double sweep = degrees * PI / 180.0;
        const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) * radius / 0.05)));
        for (int i = 1; i <= steps; ++i) {
            const double a = a0 + sweep * i / steps;
            Add(centre + P{std::cos(a), std::sin(a)} * radius);
        }
        heading_ += degrees;
        return *this;
    }
    // Moves straight to x (heading must point along x).
    Turtle& ToX(double x) { return Forward(std::abs(x - at_.x)); }
    Turtle& ToY(double y) { return Forward(std::abs(y - at_.y)); }
    P at() const { return at_; }
    Curve Done() const { return curve_; }

  private:
    void Add(P p) {
        at_ = p;
        curve_.push_back(p);
    }
    P at_;
    double heading_;
    Curve curve_;
};

// Nodes every NODE_STEP along a finely drawn curve, ending exactly at its end.
Curve Nodes(const Curve& fine) {
    Curve out{fine.front()};
    double since = 0;
    for (std::size_t i = 1; i < fine.size(); ++i) {
        since += Length(fine[i] - fine[i - 1]);
        if (since >= NODE_STEP) {
            out.push_back(fine[i]);
            since = 0;
        }
    }
    if (Length(out.back() - fine.back()) < NODE_STEP * 0.5 && out.size() > 2) out.pop_back();
    out.push_back(fine.back());
    return out;
}

double CurveLength(const Curve& c) {
    double s = 0;
    for (std::size_t i = 1; i < c.size(); ++i)
        s += Length(c[i] - c[i - 1]);
    return s;
}

Curve Mirror(Curve c) {
    for (P& p : c)
        p.x = -p.x;
    return c;
}

// ----- Shapes. Each returns a finely drawn curve from the entrance to the hole. -----

// Horizontal runs from the top down, joined by half turns at alternating sides; the last
// run stops at `endX`. Rows lie between `top` and `bottom`, across [left, right].
Curve Serpentine(int rows, double top, double bottom, double left, double right, double endX) {
    const double gap = (top - bottom) / (rows - 1);
    const double r = gap / 2;
    Turtle t({left, top}, 0);
    for (int row = 0; row < rows; ++row) {
        const bool rightward = row % 2 == 0;
        const bool last = row == rows - 1;
        const double to = last ? endX : (rightward ? right - r : left + r);
        t.ToX(to);
        if (!last) t.Arc(rightward ? -180 : 180, r);
    }
    return t.Done();
}

// Vertical runs from the left across, joined by half turns at top and bottom; each run
// waves sideways by `wave` (a meander).
Curve Columns(int cols, double left, double right, double top, double bottom, double wave,
              double endY) {
    const double gap = (right - left) / (cols - 1);
    const double r = gap / 2;
    Curve c;
    for (int col = 0; col < cols; ++col) {
        const bool down = col % 2 == 0;
        const double x0 = left + gap * col;
        const bool last = col == cols - 1;
        const double y0 = col == 0 ? top : (down ? top - r : bottom + r);
        const double y1 = last ? endY : (down ? bottom + r : top - r);
        const int steps = static_cast<int>(std::ceil(std::abs(y1 - y0) / 0.05));
        for (int i = 0; i <= steps; ++i) {
            const double y = y0 + (y1 - y0) * i / steps;
            const double phase = (y - bottom) / (top - bottom) * 2 * PI * 1.5;
            // No sideways wave at the turns, so they stay round.
            const double fade =
                std::min(1.0, std::min(std::abs(y - (top - r)), std::abs(y - (bottom + r))) / 1.2);
            c.push_back({x0 + wave * std::sin(phase) * fade, y});
        }
        if (!last) {
            const P centre{x0 + r, down ? bottom + r : top - r};
            const int steps2 = 40;
            for (int i = 1; i < steps2; ++i) {
                const double a = down ? PI + PI * i / steps2 : PI - PI * i / steps2;
                c.push_back(centre + P{std::cos(a), std::sin(a)} * r);
            }
        }
    }
    return c;
}

// Elliptical Archimedean spiral around `centre` from the outer radii to the inner ones,
// starting at angle `start` (degrees); `ccw` sets the sense.
Curve Spiral(P centre, double rx0, double ry0, double rx1, double ry1, double turns, double start,
             bool ccw) {
    Curve c;
    const double total = turns * 2 * PI;
    const int steps = static_cast<int>(turns * 400);
    for (int i = 0; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        const double a = start * PI / 180.0 + (ccw ? 1 : -1) * total * f;
        const double rx = rx0 + (rx1 - rx0) * f;
        const double ry = ry0 + (ry1 - ry0) * f;
        c.push_back(centre + P{std::cos(a) * rx, std::sin(a) * ry});
    }
    return c;
}

Curve Reverse(Curve c) {
    std::reverse(c.begin(), c.end());
    return c;
}

// A rectangular spiral with rounded corners, from the outer frame inwards.
Curve BoxSpiral(double left, double right, double top, double bottom, double gap, int legs) {
    const double r = 0.55;
    Turtle t({left, top}, 0);
    double w = right - left;
    double h = top - bottom;
    for (int leg = 0; leg < legs; ++leg) {
        const bool horizontal = leg % 2 == 0;
        double len = horizontal ? w : h;
        if (leg >= 2 && horizontal) {
            w -= gap;
            len = w;
        }
        if (leg >= 1 && !horizontal) {
            h -= gap;
            len = h;
        }
        if (leg > 0) len -= r;
        if (leg < legs - 1) len -= r;
        t.Forward(std::max(0.3, len));
        if (leg < legs - 1) t.Arc(-90, r);
    }
    return t.Done();
}

// Slanted runs down the screen (a zigzag) between `top` and `bottom`, with tight turns at
// alternating sides; the last run stops at `endX`.
Curve Zigzag(int legs, double top, double bottom, double left, double right, double endX) {
    const double r = 0.55;
    const double width = right - left;
    const double drop = (top - bottom - (legs - 1) * 2 * r) / legs;
    const double slope = std::atan2(drop, width) * 180.0 / PI;
    Turtle t({left, top}, -slope);
    for (int leg = 0; leg < legs; ++leg) {
        const bool rightward = leg % 2 == 0;
        const bool last = leg == legs - 1;
        const double dx = last ? std::abs(endX - t.at().x) : width;
        t.Forward(dx / std::cos(slope * PI / 180.0));
        if (!last) t.Arc(rightward ? -(180 - 2 * slope) : (180 - 2 * slope), r);
    }
    return t.Done();
}

// Around the frame of the screen and into a long run above the cannon.
Curve Frame(double top, double bottom, double inset, bool extraLoop) {
    const double r = 0.7;
    Turtle t({-X_MAX + 0.6, top}, 0);
    t.ToX(X_MAX - r).Arc(-90, r).ToY(bottom + r).Arc(-90, r).ToX(-X_MAX + r).Arc(-90, r);
    t.ToY(top - inset - r).Arc(-90, r).ToX(X_MAX - inset - r).Arc(-90, r);
    if (extraLoop) {
        t.ToY(bottom + inset + r).Arc(-90, r).ToX(-X_MAX + inset + r).Arc(-90, r);
        t.ToY(top - 2 * inset - r).Arc(-90, r).ToX(1.2);
    } else {
        t.ToY(bottom + inset + r).Arc(-90, r).ToX(-1.0);
    }
    return t.Done();
}

// Two lobes like a figure S: an upper half turn one way and a lower one the other way,
// repeated.
Curve Waves(int lobes, double top, double bottom, double amplitude) {
    Curve c;
    const int steps = 1200;
    for (int i = 0; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        const double y = top + (bottom - top) * f;
        const double x = amplitude * std::sin(f * lobes * PI) * (0.35 + 0.65 * std::sin(f * PI));
        c.push_back({x, y});
    }
    return c;
}

// ----- Levels -----

struct Layout {
    std::string shape;
    std::vector<Curve> paths;
    ShooterType shooter = ShooterType::Rotate;
    std::optional<P> cannon;
};

// The track shape of level n: a family chosen so that neighbouring levels differ, with its
// parameters growing tighter (shorter tracks) as the campaign goes on.
Layout MakeLayout(int n) {
    const double d = (n - 1) / static_cast<double>(LEVELS - 1);  // 0 .. 1
    Layout l;
    const bool two = n >= 10 && (n % 3 == 1 || (n >= 40 && n % 3 != 2));
    const int family = (n * 7) % 8;
    const bool flip = (n / 2) % 2 == 1;  // mirror left and right
    const P bottomCannon{0.0, BOTTOM_CANNON_Y};
    if (!two) {
        switch (family) {
            case 0: {  // serpentine, sliding cannon
                const int rows = 6 - static_cast<int>(d * 1.5);
                l.shape = "serpentine";
                l.paths.push_back(Serpentine(rows, Y_TOP, Y_LOW_SLIDING + 0.4, -X_MAX, X_MAX, 0.0));
                l.shooter = ShooterType::Up;
                break;
            }
            case 1: {  // spiral around a cannon in the middle
                const double turns = 2.2 - d * 0.6;
                l.shape = "spiral";
                const P centre{0.0, 0.6};
                l.paths.push_back(Spiral(centre, X_MAX, 5.6, 1.75, 1.9, turns, 90 + 20, true));
                l.cannon = centre;
                break;
            }
            case 2: {  // meandering columns
                const int cols = 7 - static_cast<int>(d * 1.5);
                l.shape = "meander";
                l.paths.push_back(
                    Columns(cols, -X_MAX + 0.1, X_MAX - 0.1, Y_TOP, -3.0, 0.25, -2.4));
                l.cannon = bottomCannon;
                break;
            }
            case 3: {  // rectangular spiral inwards, sliding cannon
                l.shape = "boxspiral";
                l.paths.push_back(BoxSpiral(-X_MAX, X_MAX, Y_TOP, Y_LOW_SLIDING + 0.3, 1.25,
                                            9 - static_cast<int>(d * 3)));
                l.shooter = ShooterType::Up;
                break;
            }
            case 4: {  // zigzag down to the cannon
                const int legs = 6 - static_cast<int>(d * 1.5);
                l.shape = "zigzag";
                l.paths.push_back(Zigzag(legs, Y_TOP, -4.0, -X_MAX + 0.6, X_MAX - 0.6, 0.4));
                l.cannon = P{0.0, -6.0};
                break;
            }
            case 5: {  // spiral outwards from the top, cannon below
                l.shape = "unspiral";
                const P centre{0.0, 2.6};
                l.paths.push_back(
                    Reverse(Spiral(centre, X_MAX, 3.8, 0.6, 0.6, 2.6 - d * 0.9, -90, false)));
                l.cannon = bottomCannon;
                break;
            }
            case 6: {  // the frame of the screen and a long run above the cannon
                l.shape = "frame";
                l.paths.push_back(Frame(Y_TOP, -3.8, 1.3, d < 0.5));
                l.cannon = P{0.0, -5.8};
                break;
            }
            default: {  // swinging lobes down the middle, cannon on the side
                l.shape = "waves";
                l.paths.push_back(Waves(7 - static_cast<int>(d * 3), Y_TOP, -3.9, 3.6));
                l.cannon = bottomCannon;
                break;
            }
        }
    } else {
        switch (family % 4) {
            case 0: {  // two serpentines side by side, sliding cannon
                const int rows = 6 - static_cast<int>(d * 1.0);
                l.shape = "twin_serpentine";
                const Curve left =
                    Serpentine(rows, Y_TOP, Y_LOW_SLIDING + 0.4, -X_MAX, -0.45, -1.6);
                l.paths = {left, Mirror(left)};
                l.shooter = ShooterType::Up;
                break;
            }
            case 1: {  // two spirals, one above the other, cannon between
                l.shape = "twin_spiral";
                const double turns = 1.6 - d * 0.4;
                l.paths.push_back(Spiral({0.0, 4.3}, X_MAX, 2.15, 1.3, 0.62, turns, 180, false));
                l.paths.push_back(Spiral({0.0, -4.9}, X_MAX, 2.1, 1.3, 0.62, turns, 0, false));
                l.cannon = P{0.0, -0.3};
                break;
            }
            case 2: {  // two meanders, one each side, cannon at the bottom
                l.shape = "twin_meander";
                const int cols = 4 - static_cast<int>(d * 1.0);
                const Curve left = Columns(cols, -X_MAX + 0.1, -0.8, Y_TOP, -2.6, 0.12, -2.0);
                l.paths = {left, Mirror(left)};
                l.cannon = bottomCannon;
                break;
            }
            default: {  // zigzags in the top and bottom halves, cannon in the middle
                l.shape = "twin_zigzag";
                const int legs = 4 - static_cast<int>(d * 1.0);
                l.paths.push_back(Zigzag(legs, Y_TOP, 2.1, -X_MAX + 0.6, X_MAX - 0.6, 0.3));
                l.paths.push_back(Mirror(Zigzag(legs, -1.5, -6.9, -X_MAX + 0.6, X_MAX - 0.6, 0.3)));
                l.cannon = P{0.0, 0.3};
                break;
            }
        }
    }
    if (flip) {
        for (Curve& c : l.paths)
            c = Mirror(c);
        if (l.cannon) l.cannon->x = -l.cannon->x;
    }
    return l;
}

// ----- Difficulty -----

struct Wave {
    std::string listBalls;
    int from = 0;
    int to = 0;
    double delay = 0;
    int hidden = 0;
    int black = 0;
};

struct Level {
    int number = 0;
    Layout layout;
    double speed = 0;
    int maxSame = 4;
    int sameCoef = 200;
    int maxItems = 5;
    int randomCoef = 30;
    int minExplode = 4;
    int gapTime = 11;
    std::vector<Wave> waves;
    int score = 0;
    std::string quad;
};

double Lerp(double a, double b, double f) {
    return a + (b - a) * f;
}

// A listed wave of `count` marbles in runs of one to three of a colour, with some iced
// marbles (generated colour) and hidden ones. Black marbles match only each other, so they
// come as a puzzle of three, "b X X b Y Y b": clearing the X pair and then the Y pair rolls
// the three together, and they go. Scattered black marbles could never be cleared.
std::string ListedWave(Rng& rng, int count, int iceEvery, int maxIce, int hiddenEvery,
                       bool blackPuzzle) {
    std::vector<std::string> tokens;
    int colour = rng.Range(1, 5);
    while (static_cast<int>(tokens.size()) < count) {
        const int run = rng.Range(1, 3);
        for (int i = 0; i < run && static_cast<int>(tokens.size()) < count; ++i) {
            std::string token = std::to_string(colour);
            if (!tokens.empty() && iceEvery > 0 && rng.Range(1, iceEvery) == 1) {
                token = "i" + std::to_string(rng.Range(1, maxIce));
            } else if (!tokens.empty() && hiddenEvery > 0 && rng.Range(1, hiddenEvery) == 1) {
                token = "h";
            }
            tokens.push_back(token);
        }
        colour = 1 + (colour - 1 + rng.Range(1, 4)) % 5;
    }
    if (blackPuzzle && count >= 10) {
        const int x = rng.Range(1, 5);
        const int y = 1 + (x - 1 + rng.Range(1, 4)) % 5;
        const std::string a = std::to_string(x), b = std::to_string(y);
        const std::vector<std::string> puzzle = {"b", a, a, "b", b, b, "b"};
        const int at = rng.Range(2, std::max(2, count - 8));
        tokens.insert(tokens.begin() + at, puzzle.begin(), puzzle.end());
        tokens.resize(static_cast<std::size_t>(count) + 3);
    }
    std::string out;
    for (const std::string& t : tokens)
        out += (out.empty() ? "" : " ") + t;
    return out;
}

// The tuning of each level, found by playing the campaign with the bot
// (tools/tune_levels.py rewrites this block): `pressure` scales the number of marbles of
// the level (by its 0.7th power) and their speed (by its 0.35th power), the same way for
// every shape, so that shapes that play easier carry more; `score` is the score that fills the bar,
// about 1.15 times the bot's mean winning score, so that one star is any win, two a typical one and
// three a very good one.
struct Tuning {
    double pressure = 1.0;
    int score = 0;  // 0: estimated from the waves
};
// clang-format off
// BEGIN TUNING
constexpr Tuning TUNING[LEVELS] = {
    {1.715, 38000},
    {6.221, 72000},
    {1.025, 34500},
    {2.826, 45500},
    {5.178, 61500},
    {3.897, 61000},
    {16.000, 115500},
    {3.823, 51500},
    {1.758, 40000},
    {0.838, 55500},
    {1.008, 31500},
    {2.565, 43000},
    {2.081, 71500},
    {2.968, 66500},
    {14.021, 127000},
    {0.706, 48000},
    {1.157, 35000},
    {7.760, 95000},
    {0.745, 41000},
    {1.753, 39000},
    {3.745, 55500},
    {0.666, 59000},
    {11.338, 132500},
    {2.202, 49000},
    {1.496, 57500},
    {4.580, 81500},
    {0.651, 33000},
    {0.590, 52500},
    {2.733, 60000},
    {2.370, 55500},
    {0.766, 52500},
    {2.020, 51500},
    {0.824, 33500},
    {0.501, 54000},
    {0.526, 30000},
    {0.927, 31500},
    {1.325, 71500},
    {0.665, 44500},
    {4.794, 86500},
    {0.541, 48000},
    {0.588, 31000},
    {0.442, 50000},
    {0.469, 54500},
    {0.712, 30500},
    {0.968, 69000},
    {0.403, 50500},
    {3.632, 76000},
    {0.408, 42000},
    {0.808, 70000},
    {2.074, 76000},
};
// END TUNING
// clang-format on

Level MakeLevel(int n, const Tuning& tuning) {
    Rng rng(0x0B5A11ull * 1000003ull + static_cast<std::uint64_t>(n) * 7919ull);
    const double d = (n - 1) / static_cast<double>(LEVELS - 1);
    Level lv;
    lv.number = n;
    lv.layout = MakeLayout(n);
    const int paths = static_cast<int>(lv.layout.paths.size());
    // Chains faster than 1.25 units a second are hard to follow by eye: beyond that a
    // heavier level gets more marbles only.
    lv.speed = std::min(
        1.25, std::round(Lerp(0.42, 0.66, d) * std::pow(tuning.pressure, 0.35) * 100) / 100);
    lv.maxSame = d < 0.3 ? 4 : d < 0.7 ? 3 : 2;
    lv.sameCoef = static_cast<int>(std::round(Lerp(320, 130, d) / 10) * 10);
    lv.maxItems = d < 0.5 ? 6 : 5;
    lv.randomCoef = static_cast<int>(std::round(Lerp(40, 25, d)));
    lv.minExplode = 4;
    lv.gapTime = static_cast<int>(std::round(Lerp(8, 13, d)));
    lv.quad = std::to_string(1 + ((n - 1) * 8) / LEVELS);

    // Marbles per path: more in total and in longer waves as the campaign goes on; a second
    // path shares the load.
    const double perPath =
        Lerp(40, 95, d) * std::pow(tuning.pressure, 0.7) / (paths == 2 ? 1.6 : 1.0);
    // Waves of about ten marbles at least: a light level has fewer waves, not tiny ones.
    const int waves = std::clamp(static_cast<int>(std::round(Lerp(2, 5, d))), 1,
                                 std::max(1, static_cast<int>(perPath / 10)));
    const int size = std::max(6, static_cast<int>(std::round(perPath / waves)));
    // Hidden marbles from level 16, ice from 21, the black puzzle from 28.
    const bool hidden = n >= 16;
    const bool ice = n >= 21;
    const bool black = n >= 28;
    for (int w = 0; w < waves; ++w) {
        Wave wave;
        wave.delay = w == 0 ? 0.0 : std::round(Lerp(4.0, 2.0, d) * 10) / 10;
        const int spread = 1 + size / 8;
        if (ice && w % 2 == 1) {
            wave.listBalls = ListedWave(rng, size, d > 0.75 ? 6 : 8, d > 0.7 ? 2 : 1,
                                        hidden ? 14 : 0, black && w == 1);
        } else {
            wave.from = size - spread;
            wave.to = size + spread;
            if (hidden) {
                // A fifth of a wave at most is hidden.
                wave.hidden = std::clamp(static_cast<int>(std::round(Lerp(1, 4, (d - 0.3) / 0.7))),
                                         0, (wave.from - 1) / 5);
            }
        }
        lv.waves.push_back(wave);
    }
    // Every wave's pusher is worth 10000 and every group about 55 points a marble; the end
    // walk adds some thousands. The bar fills at a little under the sum.
    const int marbles = size * waves * paths;
    lv.score = tuning.score > 0
                   ? tuning.score
                   : static_cast<int>(
                         std::round((waves * paths * 10000 + marbles * 55) * 0.9 / 1000) * 1000);
    return lv;
}

// ----- Writing -----

std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    if (s == "-0.00" || s == "-0.0") s = s.substr(1);
    return s;
}

std::string PathSetText(const Layout& l) {
    std::string out = "{\"paths\": [\n";
    for (std::size_t p = 0; p < l.paths.size(); ++p) {
        const Curve nodes = Nodes(l.paths[p]);
        out += "  [";
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (i > 0) out += (i % 6 == 0) ? ",\n   " : ", ";
            out += "[" + Fixed(nodes[i].x, 2) + ", " + Fixed(nodes[i].y, 2) + "]";
        }
        out += p + 1 < l.paths.size() ? "],\n" : "]\n";
    }
    out += "]}\n";
    return out;
}

std::string PathSetName(const Level& lv) {
    char num[8];
    std::snprintf(num, sizeof num, "%02d", lv.number);
    return lv.layout.shape + "_" + num;
}

std::string LevelText(const Level& lv) {
    std::ostringstream o;
    o << "{\n";
    o << "  \"speed\": " << Fixed(lv.speed, 2) << ",\n";
    o << "  \"numPaths\": " << lv.layout.paths.size() << ",\n";
    o << "  \"maxSameBalls\": " << lv.maxSame << ",\n";
    o << "  \"sameBallCoef\": " << lv.sameCoef << ",\n";
    o << "  \"itemConfig\": {\"maxItems\": " << lv.maxItems << ", \"randomCoef\": " << lv.randomCoef
      << ", \"minExplodeBalls\": " << lv.minExplode << ", \"gapTime\": " << lv.gapTime << "},\n";
    o << "  \"attacks\": [\n";
    for (std::size_t i = 0; i < lv.waves.size(); ++i) {
        const Wave& w = lv.waves[i];
        o << "    {";
        // Members in the order of the record.
        if (!w.listBalls.empty()) {
            o << "\"listBalls\": \"" << w.listBalls << "\", \"delay\": " << Fixed(w.delay, 1);
        } else {
            o << "\"ballFrom\": " << w.from << ", \"ballTo\": " << w.to
              << ", \"delay\": " << Fixed(w.delay, 1);
            if (w.hidden > 0) o << ", \"numHidden\": " << w.hidden;
            if (w.black > 0) o << ", \"numBlack\": " << w.black;
        }
        o << "}" << (i + 1 < lv.waves.size() ? "," : "") << "\n";
    }
    o << "  ],\n";
    o << "  \"shooterType\": \""
      << (lv.layout.shooter == ShooterType::Rotate ? "Rotate"
          : lv.layout.shooter == ShooterType::Up   ? "Up"
                                                   : "Down")
      << "\",\n";
    if (lv.layout.cannon) {
        o << "  \"cannonPosition\": [" << Fixed(lv.layout.cannon->x, 2) << ", "
          << Fixed(lv.layout.cannon->y, 2) << "],\n";
    }
    o << "  \"quad\": \"" << lv.quad << "\",\n";
    o << "  \"paths\": \"" << PathSetName(lv) << "\",\n";
    o << "  \"score\": " << lv.score << "\n";
    o << "}\n";
    return o.str();
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Main(int argc, char** argv) {
    bool check = false;
    std::filesystem::path dir;
    std::vector<Tuning> tuning(TUNING, TUNING + LEVELS);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (arg == "--tuning" && i + 1 < argc) {
            // While tuning: one line "pressure score" per level replaces the built-in table.
            std::ifstream in(argv[++i]);
            for (Tuning& t : tuning)
                in >> t.pressure >> t.score;
            if (!in) {
                std::cerr << "orbrail_levelgen: " << argv[i] << ": expected " << LEVELS
                          << " lines of \"pressure score\"\n";
                return 2;
            }
        } else {
            dir = arg;
        }
    }
    if (dir.empty()) {
        std::cerr << "usage: orbrail_levelgen [--check] [--tuning FILE] ASSET_DIR\n";
        return 2;
    }
    std::filesystem::create_directories(dir / "levels");
    std::filesystem::create_directories(dir / "paths");
    int differing = 0;
    int problems = 0;
    std::set<std::string> written;
    const auto emit = [&](const std::filesystem::path& file, const std::string& text) {
        if (check) {
            if (ReadFile(file) != text) {
                std::cerr << file.string() << ": differs from the generator's output\n";
                ++differing;
            }
            return;
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    for (int n = 1; n <= LEVELS; ++n) {
        const Level lv = MakeLevel(n, tuning[static_cast<std::size_t>(n - 1)]);
        const std::string pathText = PathSetText(lv.layout);
        const std::string levelText = LevelText(lv);
        const std::string levelFile = "levels/Level_" + std::to_string(n) + ".json";

        // The validator's checks, on what is about to be written.
        const nlohmann::json doc = nlohmann::json::parse(levelText);
        Attacks attacks = ParseAttacks(doc, levelFile);
        attacks.pathSet = ParsePathSet(nlohmann::json::parse(pathText), PathSetName(lv), "");
        for (const LevelProblem& p : CheckLevel(attacks, doc)) {
            std::cerr << p.Line() << "\n";
            ++problems;
        }
        for (const LevelProblem& p : CheckPathSet(attacks.pathSet, PathSetName(lv), "")) {
            std::cerr << p.Line() << "\n";
            ++problems;
        }
        double length = 0;
        for (const Curve& c : lv.layout.paths)
            length = std::max(length, CurveLength(c));
        std::fprintf(stderr, "level %2d  %-16s paths %zu  length %5.1f  speed %.2f  waves %zu\n", n,
                     lv.layout.shape.c_str(), lv.layout.paths.size(), length, lv.speed,
                     lv.waves.size());
        emit(dir / "paths" / (PathSetName(lv) + ".json"), pathText);
        written.insert(PathSetName(lv) + ".json");
        emit(dir / levelFile, levelText);
    }
    // Generated path sets ("<shape>_NN.json") that no level names any more.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "paths")) {
        const std::string name = entry.path().filename().string();
        const bool generated = std::regex_match(name, std::regex("[a-z_]+_[0-9]{2}\\.json"));
        if (generated && written.count(name) == 0) {
            if (check) {
                std::cerr << entry.path().string() << ": no level uses it\n";
                ++differing;
            } else {
                std::filesystem::remove(entry.path());
            }
        }
    }
    if (problems > 0) {
        std::cerr << problems << " problem(s)\n";
        return 1;
    }
    return differing == 0 ? 0 : 1;
}

}  // namespace
}  // namespace orbrail::levelgen

int main(int argc, char** argv) {
    return orbrail::levelgen::Main(argc, argv);
}
