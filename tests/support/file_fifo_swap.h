// A name that keeps changing between a regular file and a FIFO, for tests of
// code that must open a file once instead of looking at it and then opening
// it by name: between the look and the open a FIFO may take the file's
// place, and a plain open of a FIFO waits for a writer for good. Run the code
// under test in a child with a deadline (child_deadline.h).
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

class file_fifo_swap {
public:
    // Makes folder/name a link that a thread points at a file holding content
    // and at a FIFO in turn, each time by an atomic rename, until destroyed.
    file_fifo_swap(const std::string& folder, const std::string& name, const std::string& content)
        : path_(folder + "/" + name), file_(folder + "/swap_file"), fifo_(folder + "/swap_fifo"),
          link_(folder + "/swap_link") {
        if (std::FILE* f = std::fopen(file_.c_str(), "wb")) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        mkfifo(fifo_.c_str(), 0600);
        point_at(file_);
        thread_ = std::thread([this] {
            for (bool to_fifo = true; !stop_; to_fifo = !to_fifo) point_at(to_fifo ? fifo_ : file_);
        });
    }
    ~file_fifo_swap() {
        stop_ = true;
        thread_.join();
    }
    const std::string& path() const { return path_; }

private:
    void point_at(const std::string& target) {
        unlink(link_.c_str());
        if (symlink(target.c_str(), link_.c_str()) == 0) std::rename(link_.c_str(), path_.c_str());
    }

    std::string path_, file_, fifo_, link_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Calls work again and again for the given time.
template <class Work>
void repeat_for(std::chrono::milliseconds time, Work&& work) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) work();
}
