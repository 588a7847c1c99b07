#include "engine/overlap_grid.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace orbrail {
namespace {

// Up to this many volumes a sweep along one axis finds the pairs; past it the grid pays off.
constexpr std::size_t SWEEP_SET = 512;

glm::vec2 Rotate(glm::vec2 v, float c, float s) {
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// A volume's turn as cosine and sine (1 and 0 for a circle, which has none): computed once per
// volume and step, as every test of a box against its neighbours needs them.
struct VolumeTurn {
    float c = 1.0f, s = 0.0f;
    static VolumeTurn Of(const Volume& v) {
        if (v.shape == Volume::Shape::Circle) return {};
        return {std::cos(v.angle), std::sin(v.angle)};
    }
};

bool CircleBox(const Volume& circle, const Volume& box, VolumeTurn turn) {
    const float c = turn.c, s = turn.s;
    // The circle's centre in the box's own axes.
    const glm::vec2 local = Rotate(circle.centre - box.centre, c, -s);
    const glm::vec2 nearest = glm::clamp(local, -box.halfSize, box.halfSize);
    const glm::vec2 d = local - nearest;
    return glm::dot(d, d) <= circle.radius * circle.radius;
}

// Separating axes: the two axes of each box.
bool BoxBox(const Volume& a, const Volume& b, VolumeTurn ta, VolumeTurn tb) {
    const glm::vec2 axesA[2] = {{ta.c, ta.s}, {-ta.s, ta.c}};
    const glm::vec2 axesB[2] = {{tb.c, tb.s}, {-tb.s, tb.c}};
    const glm::vec2 d = b.centre - a.centre;
    auto radius = [](const glm::vec2 axes[2], glm::vec2 half, glm::vec2 axis) {
        return half.x * std::abs(glm::dot(axes[0], axis)) +
               half.y * std::abs(glm::dot(axes[1], axis));
    };
    for (const glm::vec2* axes : {axesA, axesB})
        for (int i = 0; i < 2; ++i) {
            const glm::vec2 axis = axes[i];
            if (std::abs(glm::dot(d, axis)) >
                radius(axesA, a.halfSize, axis) + radius(axesB, b.halfSize, axis))
                return false;
        }
    return true;
}

bool OverlapsTurned(const Volume& a, const Volume& b, VolumeTurn ta, VolumeTurn tb) {
    using S = Volume::Shape;
    if (a.shape == S::Circle && b.shape == S::Circle) {
        const glm::vec2 d = a.centre - b.centre;
        const float r = a.radius + b.radius;
        return glm::dot(d, d) <= r * r;
    }
    if (a.shape == S::Circle) return CircleBox(a, b, tb);
    if (b.shape == S::Circle) return CircleBox(b, a, ta);
    return BoxBox(a, b, ta, tb);
}

// Sorts a short run in place (the pairs of one first index: one or two as a rule).
void SortShort(std::pair<std::uint32_t, std::uint32_t>* first,
               std::pair<std::uint32_t, std::uint32_t>* last) {
    // An empty run may be two null pointers (a list that never held a pair): step nothing.
    if (last - first < 2) return;
    if (last - first > 16) {
        std::sort(first, last);
        return;
    }
    for (auto* i = first + 1; i < last; ++i)
        for (auto* j = i; j > first && *j < *(j - 1); --j)
            std::swap(*j, *(j - 1));
}

}  // namespace

bool Overlaps(const Volume& a, const Volume& b) {
    return OverlapsTurned(a, b, VolumeTurn::Of(a), VolumeTurn::Of(b));
}

OverlapGrid::Extent OverlapGrid::Bound(const std::vector<Volume>& volumes) {
    const std::size_t n = volumes.size();
    bounds_.resize(n);
    turns_.resize(n);
    Extent extent;
    for (std::size_t i = 0; i < n; ++i) {
        const Volume& v = volumes[i];
        const VolumeTurn turn = VolumeTurn::Of(v);
        turns_[i] = {turn.c, turn.s};
        glm::vec2 half;
        if (v.shape == Volume::Shape::Circle) {
            half = glm::vec2(std::abs(v.radius));
        } else {
            const float c = std::abs(turn.c), s = std::abs(turn.s);
            half = {c * std::abs(v.halfSize.x) + s * std::abs(v.halfSize.y),
                    s * std::abs(v.halfSize.x) + c * std::abs(v.halfSize.y)};
        }
        Bounds b{v.centre - half, v.centre + half};
        // A volume with a non-finite place or size overlaps nothing.
        if (!std::isfinite(b.lo.x) || !std::isfinite(b.lo.y) || !std::isfinite(b.hi.x) ||
            !std::isfinite(b.hi.y)) {
            b = {glm::vec2(NAN), glm::vec2(NAN)};
        } else {
            extent.lo = glm::min(extent.lo, b.lo);
            extent.hi = glm::max(extent.hi, b.hi);
            extent.extentSum += std::max(b.hi.x - b.lo.x, b.hi.y - b.lo.y);
            ++extent.counted;
        }
        bounds_[i] = b;
    }
    return extent;
}

bool OverlapGrid::Touch(const std::vector<Volume>& volumes, std::uint32_t i,
                        std::uint32_t j) const {
    return OverlapsTurned(volumes[i], volumes[j], VolumeTurn{turns_[i].x, turns_[i].y},
                          VolumeTurn{turns_[j].x, turns_[j].y});
}

void OverlapGrid::Find(const std::vector<Volume>& volumes, Pairs& pairs) {
    pairs.clear();
    const Extent extent = Bound(volumes);
    if (extent.counted < 2) return;
    // Up to a few hundred volumes (a level's load) a sweep along the wider axis costs less
    // than the grid.
    if (volumes.size() <= SWEEP_SET) {
        Sweep(volumes, extent, pairs);
    } else {
        orderedCount_ = 0;
        Grid(volumes, extent, pairs);
    }
}

// The volumes in order of their lower bound on the wider axis, each tested against those
// after it that start before it ends there. The volumes move little between steps, so the
// last step's order, when it holds the same volumes, is sorted again in a pass or two.
void OverlapGrid::Sweep(const std::vector<Volume>& volumes, const Extent& extent, Pairs& pairs) {
    const std::size_t n = volumes.size();
    const std::size_t counted = extent.counted;
    const glm::vec2 lo = extent.lo, hi = extent.hi;
    const bool alongX = hi.x - lo.x >= hi.y - lo.y;
    starts_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        starts_[i] = alongX ? bounds_[i].lo.x : bounds_[i].lo.y;
    bool reuse = order_.size() == counted && orderedCount_ == n;
    for (std::size_t k = 0; reuse && k < order_.size(); ++k)
        reuse = order_[k] < n && !std::isnan(bounds_[order_[k]].lo.x);
    const auto before = [this](std::uint32_t a, std::uint32_t b) {
        return starts_[a] < starts_[b];
    };
    if (reuse) {
        for (std::size_t k = 1; k < order_.size(); ++k) {
            const std::uint32_t item = order_[k];
            std::size_t m = k;
            for (; m > 0 && before(item, order_[m - 1]); --m)
                order_[m] = order_[m - 1];
            order_[m] = item;
        }
    } else {
        order_.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isnan(bounds_[i].lo.x)) order_.push_back(static_cast<std::uint32_t>(i));
        std::sort(order_.begin(), order_.end(), before);
    }
    orderedCount_ = n;
    // The pairs found, grouped by their first index (counting sort), then each group by
    // the second: the same order as testing every pair (i, j) with i < j in turn.
    found_.clear();
    for (std::size_t p = 0; p < order_.size(); ++p) {
        const Bounds& a = bounds_[order_[p]];
        const float end = alongX ? a.hi.x : a.hi.y;
        for (std::size_t q = p + 1; q < order_.size(); ++q) {
            if (starts_[order_[q]] > end) break;
            const Bounds& b = bounds_[order_[q]];
            if (a.hi.x < b.lo.x || b.hi.x < a.lo.x || a.hi.y < b.lo.y || b.hi.y < a.lo.y) continue;
            const std::uint32_t i = std::min(order_[p], order_[q]);
            const std::uint32_t j = std::max(order_[p], order_[q]);
            if (Touch(volumes, i, j)) found_.emplace_back(i, j);
        }
    }
    groupStart_.assign(n + 1, 0);
    for (const auto& pair : found_)
        ++groupStart_[pair.first + 1];
    for (std::size_t i = 0; i < n; ++i)
        groupStart_[i + 1] += groupStart_[i];
    pairs.resize(found_.size());
    for (const auto& pair : found_)
        pairs[groupStart_[pair.first]++] = pair;
    // groupStart_[i] is now the end of group i, and the start of group i + 1.
    for (std::size_t i = 0, begin = 0; i < n; begin = groupStart_[i], ++i)
        SortShort(pairs.data() + begin, pairs.data() + groupStart_[i]);
}

void OverlapGrid::Grid(const std::vector<Volume>& volumes, const Extent& extent, Pairs& pairs) {
    const std::size_t n = volumes.size();
    const std::size_t counted = extent.counted;
    const glm::vec2 lo = extent.lo, hi = extent.hi;
    const double extentSum = extent.extentSum;
    // Cell: the mean extent, widened when the area would need far more cells than volumes.
    float cell = std::max(static_cast<float>(extentSum / static_cast<double>(counted)), 1e-4f);
    const glm::vec2 span = hi - lo;
    const double budget = 4.0 * static_cast<double>(counted) + 64.0;
    const double cells = (std::floor(span.x / cell) + 1.0) * (std::floor(span.y / cell) + 1.0);
    if (cells > budget) cell *= static_cast<float>(std::sqrt(cells / budget)) * 1.01f;
    const int nx = static_cast<int>(std::floor(span.x / cell)) + 1;
    const int ny = static_cast<int>(std::floor(span.y / cell)) + 1;
    auto cellX = [&](float x) {
        return std::clamp(static_cast<int>((x - lo.x) / cell), 0, nx - 1);
    };
    auto cellY = [&](float y) {
        return std::clamp(static_cast<int>((y - lo.y) / cell), 0, ny - 1);
    };

    // Counting sort of (cell, volume) entries: linear in the number of entries.
    const std::size_t cellCount = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    cellStart_.assign(cellCount + 1, 0);
    // The first cell of each volume; a pair is tested only in the cell holding its common
    // lower corner, which is (max of the first columns, max of the first rows).
    firstCell_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Bounds& b = bounds_[i];
        firstCell_[i] =
            std::isnan(b.lo.x) ? glm::ivec2(-1) : glm::ivec2(cellX(b.lo.x), cellY(b.lo.y));
    }
    auto forCells = [&](std::size_t i, auto&& fn) {
        const Bounds& b = bounds_[i];
        if (std::isnan(b.lo.x)) return;
        const int x0 = firstCell_[i].x, x1 = cellX(b.hi.x);
        const int y0 = firstCell_[i].y, y1 = cellY(b.hi.y);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                fn(static_cast<std::size_t>(y) * static_cast<std::size_t>(nx) +
                   static_cast<std::size_t>(x));
    };
    for (std::size_t i = 0; i < n; ++i)
        forCells(i, [&](std::size_t c) { ++cellStart_[c + 1]; });
    for (std::size_t c = 0; c < cellCount; ++c)
        cellStart_[c + 1] += cellStart_[c];
    cellItems_.resize(cellStart_[cellCount]);
    itemCells_.assign(cellStart_.begin(), cellStart_.end() - 1);  // fill cursors
    for (std::size_t i = 0; i < n; ++i)
        forCells(
            i, [&](std::size_t c) { cellItems_[itemCells_[c]++] = static_cast<std::uint32_t>(i); });

    for (std::size_t c = 0; c < cellCount; ++c) {
        const std::uint32_t begin = cellStart_[c], end = cellStart_[c + 1];
        const int cx = static_cast<int>(c % static_cast<std::size_t>(nx));
        const int cy = static_cast<int>(c / static_cast<std::size_t>(nx));
        for (std::uint32_t p = begin; p < end; ++p) {
            const std::uint32_t i = cellItems_[p];
            for (std::uint32_t q = p + 1; q < end; ++q) {
                const std::uint32_t j = cellItems_[q];  // j > i: cells are filled in order
                const Bounds& a = bounds_[i];
                const Bounds& b = bounds_[j];
                if (a.hi.x < b.lo.x || b.hi.x < a.lo.x || a.hi.y < b.lo.y || b.hi.y < a.lo.y)
                    continue;
                // Each pair is tested once: in the cell holding its common lower corner.
                if (std::max(firstCell_[i].x, firstCell_[j].x) != cx ||
                    std::max(firstCell_[i].y, firstCell_[j].y) != cy)
                    continue;
                if (Touch(volumes, i, j)) pairs.emplace_back(i, j);
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
}

}  // namespace orbrail
