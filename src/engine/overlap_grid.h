#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/ext/vector_int2.hpp>
#include <glm/vec2.hpp>

namespace orbrail {

// A volume in world space, x-y plane.
struct Volume {
    enum class Shape { Circle, Box };
    Shape shape = Shape::Circle;
    glm::vec2 centre{0.0f};
    float radius = 0.0f;       // Circle
    glm::vec2 halfSize{0.0f};  // Box, in its own axes
    float angle = 0.0f;        // Box, radians about +z
};

// True when the two volumes touch or overlap (touching counts: distance == sum of radii).
bool Overlaps(const Volume& a, const Volume& b);

// Every overlapping pair (i, j), i < j, of indexes into `volumes`, sorted ascending. Up to
// a few hundred volumes a sweep along one axis, which keeps its order for the next call;
// past that a uniform grid whose cell is the mean volume extent, so the cost stays linear in
// the number of volumes for volumes of similar size.
class OverlapGrid {
  public:
    void Find(const std::vector<Volume>& volumes,
              std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs);

  private:
    struct Bounds {
        glm::vec2 lo, hi;
    };
    // What Bound found of the volumes with finite bounds: how many, the box around them
    // all, and the sum of their extents (the larger side of each box).
    struct Extent {
        std::size_t counted = 0;
        glm::vec2 lo{INFINITY}, hi{-INFINITY};
        double extentSum = 0.0;
    };
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

    // Each volume's axis-aligned box (NaN for a volume with a non-finite place or size,
    // which overlaps nothing) and its turn, into bounds_ and turns_.
    Extent Bound(const std::vector<Volume>& volumes);
    // The two ways of finding the pairs of boxes that overlap, each testing those pairs'
    // exact shapes: a sweep along the wider axis, and a uniform grid.
    void Sweep(const std::vector<Volume>& volumes, const Extent& extent, Pairs& pairs);
    void Grid(const std::vector<Volume>& volumes, const Extent& extent, Pairs& pairs);
    bool Touch(const std::vector<Volume>& volumes, std::uint32_t i, std::uint32_t j) const;
    std::vector<Bounds> bounds_;
    std::vector<glm::vec2> turns_;  // each volume's cosine and sine of its angle
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint32_t> cellItems_;
    std::vector<std::uint32_t> itemCells_;
    std::vector<glm::ivec2> firstCell_;
    // The sweep: each volume's lower bound on its axis; the volumes in that order (kept for
    // the next call, which had orderedCount_ volumes in all); the pairs found; the groups.
    std::vector<float> starts_;
    std::vector<std::uint32_t> order_;
    std::size_t orderedCount_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found_;
    std::vector<std::uint32_t> groupStart_;
};

}  // namespace orbrail
