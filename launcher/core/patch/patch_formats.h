// Patch decoders for the player's game file: BPS, IPS and IPS32. Each
// returns true with the patched image in *out, or false with *out empty;
// they never read outside the source or patch and never allocate more than
// patch_size_limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Largest source, patch and output a decoder accepts: 256 MiB.
constexpr uint64_t patch_size_limit = 268435456;

// Chooses the decoder by the patch's magic ("PATCH", "IPS32", "BPS1").
bool patch_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
                 std::vector<uint8_t>* out);
bool bps_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
               std::vector<uint8_t>* out);
bool ips_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
               std::vector<uint8_t>* out);
