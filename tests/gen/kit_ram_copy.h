// A copy of guest memory for the generated-code kit. The sweeps take
// thousands of snapshots and end states; their buffers go back to a pool
// and are used again instead of being allocated afresh, and they are filled
// by memcpy: the sanitizer runtime moves memmove's bytes one at a time, and
// vector::assign uses it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

class kit_ram_copy {
public:
    kit_ram_copy() = default;
    kit_ram_copy(const kit_ram_copy& other) { assign(other.data(), other.size()); }
    kit_ram_copy(kit_ram_copy&& other) noexcept : bytes_(std::move(other.bytes_)) {}
    kit_ram_copy& operator=(const kit_ram_copy& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    kit_ram_copy& operator=(kit_ram_copy&& other) noexcept {
        bytes_.swap(other.bytes_);
        return *this;
    }
    ~kit_ram_copy() { release(); }

    void assign(const uint8_t* from, size_t size) {
        if (bytes_.capacity() < size) {
            release();
            bytes_ = take(size);
        }
        bytes_.resize(size);
        if (size != 0) std::memcpy(bytes_.data(), from, size);
    }
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    bool operator==(const kit_ram_copy& other) const {
        return size() == other.size() && (empty() || std::memcmp(data(), other.data(), size()) == 0);
    }
    bool operator!=(const kit_ram_copy& other) const { return !(*this == other); }

private:
    // Never destroyed: statics go in reverse order of their making, so a
    // static that holds a copy may give it back after a pool made later.
    static std::vector<std::vector<uint8_t>>& pool() {
        static std::vector<std::vector<uint8_t>>* buffers = new std::vector<std::vector<uint8_t>>;
        return *buffers;
    }
    static std::vector<uint8_t> take(size_t size) {
        std::vector<std::vector<uint8_t>>& buffers = pool();
        for (size_t i = 0; i < buffers.size(); i++) {
            if (buffers[i].capacity() < size) continue;
            std::vector<uint8_t> found = std::move(buffers[i]);
            buffers[i] = std::move(buffers.back());
            buffers.pop_back();
            return found;
        }
        std::vector<uint8_t> fresh;
        fresh.reserve(size);
        return fresh;
    }
    void release() {
        if (bytes_.capacity() == 0) return;
        bytes_.clear();
        pool().push_back(std::move(bytes_));
        bytes_ = std::vector<uint8_t>();
    }
    std::vector<uint8_t> bytes_;
};
