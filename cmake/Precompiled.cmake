# Precompiled headers: the standard and third-party headers that most sources include are
# parsed once per build instead of once per source file. Two small owner targets hold them,
# one for the game's libraries and one for the test programs (the same headers plus
# GoogleTest); every other multi-file target reuses theirs, so each is compiled only once.
# A reusing target must be compiled with the same flags, which holds because every target
# takes its flags from orbrail_options and the global C++ standard.
# Off by default: in optimised builds GCC 12 then reports some of its own headers' warnings
# (an inlined string copy) that it keeps quiet otherwise. The ci-* presets turn it on.
option(ORBRAIL_PCH "Precompile the common standard and third-party headers" OFF)

set(ORBRAIL_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstdio> <filesystem> <fstream> <functional>
    <map> <memory> <optional> <sstream> <string> <string_view> <utility> <vector>
    <nlohmann/json.hpp>
    <glm/vec2.hpp> <glm/vec3.hpp> <glm/geometric.hpp> <glm/gtc/quaternion.hpp>)

if(ORBRAIL_PCH)
    add_library(orbrail_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/empty.cpp)
    target_link_libraries(orbrail_pch PRIVATE orbrail_options nlohmann_json::nlohmann_json
                                              glm::glm)
    target_precompile_headers(orbrail_pch PRIVATE ${ORBRAIL_PCH_HEADERS})

    if(ORBRAIL_BUILD_TESTS)
        add_library(orbrail_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/empty.cpp)
        target_link_libraries(orbrail_test_pch PRIVATE orbrail_options
            nlohmann_json::nlohmann_json glm::glm GTest::gtest)
        target_precompile_headers(orbrail_test_pch PRIVATE ${ORBRAIL_PCH_HEADERS}
                                                           <gtest/gtest.h>)
    endif()
endif()

# Makes `target` use the precompiled headers of `owner` (orbrail_pch or orbrail_test_pch).
function(orbrail_use_pch target owner)
    if(ORBRAIL_PCH)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
endfunction()
