#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include <gtest/gtest.h>

namespace orbrail {

// Makes a FIFO at `path` (with no writer, so a blocking open of it waits for ever).
inline void MakeFifo(const std::filesystem::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// Runs `read` on a thread of its own and fails when it has not returned within 5 seconds,
// having waited on the FIFO at `fifo`: then a writer opens the FIFO and goes, which lets the
// reader see its end, so that the test ends either way.
inline void ExpectReturnsPromptly(const std::filesystem::path& fifo, std::function<void()> read) {
    auto done = std::async(std::launch::async, std::move(read));
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        done.get();
        return;
    }
    ADD_FAILURE() << "the reader waited on the FIFO " << fifo;
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    done.wait();
}

}  // namespace orbrail
