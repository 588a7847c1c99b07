#include "bot/flight_table.h"

#include <algorithm>
#include <cmath>

namespace orbrail {

FlightTable FlightTable::Of(std::span<const FlightTarget> targets, glm::vec3 pivot,
                            float muzzle, bool sliding, float shotSpeed) {
    FlightTable t;
    t.speedBound_ = static_cast<double>(shotSpeed) * 1.001;
    t.count_ = targets.size();
    t.sliding_ = sliding;
    t.muzzle_ = muzzle;
    // Earliest time: the shot starts within `muzzle` of the pivot (a turning cannon) or on the
    // muzzle's row (a sliding one) and closes on the target at no more than its own speed
    // plus the target's; it touches at the reach.
    std::vector<double> earliest(t.count_);
    for (std::size_t i = 0; i < t.count_; ++i) {
        const FlightTarget& o = targets[i];
        const double dx = static_cast<double>(o.position.x) - pivot.x;
        const double dy = static_cast<double>(o.position.y) - pivot.y;
        const double gap =
            sliding ? std::abs(dy - static_cast<double>(muzzle))
                    : std::sqrt(dx * dx + dy * dy) - static_cast<double>(muzzle);
        const double speed = std::sqrt(static_cast<double>(o.velocity.x) * o.velocity.x +
                                       static_cast<double>(o.velocity.y) * o.velocity.y);
        earliest[i] = (gap - START_SLACK - static_cast<double>(o.radius)) / (t.speedBound_ + speed);
    }
    t.index_.resize(t.count_);
    for (std::size_t i = 0; i < t.count_; ++i)
        t.index_[i] = static_cast<std::uint32_t>(i);
    std::sort(t.index_.begin(), t.index_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return earliest[a] < earliest[b] || (earliest[a] == earliest[b] && a < b);
    });
    const std::size_t padded = (t.count_ + 3) / 4 * 4;
    t.px_.assign(padded, 0.0f);
    t.py_.assign(padded, 0.0f);
    t.vx_.assign(padded, 0.0f);
    t.vy_.assign(padded, 0.0f);
    t.reach2_.assign(padded, INFINITY);  // padding: every shot is "already in reach"
    t.earliest_.assign(padded / 4, INFINITY);
    for (std::size_t k = 0; k < t.count_; ++k) {
        const FlightTarget& o = targets[t.index_[k]];
        t.px_[k] = o.position.x;
        t.py_[k] = o.position.y;
        t.vx_[k] = o.velocity.x;
        t.vy_[k] = o.velocity.y;
        t.reach2_[k] = o.radius * o.radius;
        if (k % 4 == 0) t.earliest_[k / 4] = earliest[t.index_[k]];
    }
    t.index_.resize(padded, static_cast<std::uint32_t>(t.count_));
    return t;
}

std::size_t FlightTable::FirstHit(glm::vec3 from, glm::vec3 v, glm::vec3 pivot, float& tHit) const {
    // Whether this shot keeps to the bounds the earliest times assume.
    const double speed = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
    const double sx = static_cast<double>(from.x) - pivot.x;
    const double sy = static_cast<double>(from.y) - pivot.y;
    const bool bounded =
        speed <= speedBound_ &&
        (sliding_ ? std::abs(sy - static_cast<double>(muzzle_)) <= START_SLACK
                  : std::sqrt(sx * sx + sy * sy) <= static_cast<double>(muzzle_) + START_SLACK);
    std::size_t hit = count_;
    float t[4];
    for (std::size_t block = 0; block < earliest_.size(); ++block) {
        if (bounded && earliest_[block] * (1.0 - TIME_SLACK) - TIME_SLACK > tHit) break;
        const std::size_t k0 = block * 4;
        // The time of each of the four, as the plain test computes it; +inf where the test
        // finds no hit (in reach already, not closing, missing, or behind).
        for (std::size_t l = 0; l < 4; ++l) {
            const std::size_t k = k0 + l;
            const float r0x = px_[k] - from.x, r0y = py_[k] - from.y;
            const float c = (r0x * r0x + r0y * r0y) - reach2_[k];
            const float wx = vx_[k] - v.x, wy = vy_[k] - v.y;
            const float a = wx * wx + wy * wy;
            const float b = 2.0f * (r0x * wx + r0y * wy);
            const float disc = b * b - 4.0f * a * c;
            const float root = (-b - std::sqrt(std::max(disc, 0.0f))) / (2.0f * a);
            const bool miss = c <= 0.0f || a < 1e-9f || disc < 0.0f || root < 0.0f;
            t[l] = miss ? INFINITY : root;
        }
        for (std::size_t l = 0; l < 4; ++l) {
            const std::uint32_t i = index_[k0 + l];
            // Before the best so far, or as early and listed before it.
            if (t[l] < tHit || (t[l] == tHit && hit < count_ && i < hit)) {
                tHit = t[l];
                hit = i;
            }
        }
    }
    return hit;
}

}  // namespace orbrail
