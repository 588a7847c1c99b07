#pragma once

#include <cstdint>

namespace orbrail::testing {

// Counts the calls of operator new (any form, any thread) from its making to each count();
// the replaced operators live in this test program only (counting_new.cpp).
class CountAllocations {
  public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    std::uint64_t count() const;

  private:
    std::uint64_t start_;
};

}  // namespace orbrail::testing
