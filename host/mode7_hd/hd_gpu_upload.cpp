// Moving a capture onto the GPU: picture layers and extra tilemaps through
// caches that upload only changed content, and the six per-line planes
// through CPU staging arrays.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/video/gl_api.h"
#include "host/mode7_hd/hd_gpu_internal.h"

namespace {

// v & (v − 1) clears the lowest set bit, leaving zero only for a single bit: 512 & 511 = 0 but 768
// & 767 = 512; zero is excluded explicitly.
bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Power-of-two sides let the composite wrap tilemap cells with a mask of side − 1; the sides are
// capped at 1024 by 512.
bool tilemap_valid(const hd_gpu_tilemap* t) {
    return t != nullptr && power_of_two(t->width) && t->width <= 1024 && power_of_two(t->height) &&
           t->height <= 512;
}

// Rejects fields that would index out of range. extra_tilemap is 1-based with 0 for none, so it
// may equal extra_count, and only non-native lines need a snapshot, which fill_metadata looks up
// through snapshot_layer. Brightness above 15 would push the composite's brightness/15 scaling
// past 255.
bool line_valid(const ppu_capture_line& line, const ppu_capture_export& capture) {
    if (line.state < ppu_capture_native || line.state > ppu_capture_mode7_hd) return false;
    if (line.brightness > 15 || line.extra_tilemap > capture.extra_count) return false;
    if (line.state != ppu_capture_native &&
        (line.vram_snapshot < 0 || uint32_t(line.vram_snapshot) >= capture.snapshot_count))
        return false;
    return true;
}

// The slot already holding `bytes` under `key`, else -1.
int find_layer(const hd_gpu* r, uint64_t key, const uint8_t* bytes) {
    // A slot matches only on equal key and identical bytes, so two snapshots sharing a hash never
    // share a layer.
    for (uint32_t i = 0; i < r->layer_count; i++) {
        const hd_gpu_layer_slot& slot = r->layers[i];
        if (slot.copy && slot.key == key && std::memcmp(slot.copy, bytes, hd_gpu_vram_bytes) == 0) return int(i);
    }
    return -1;
}

// First slot not stamped in the current frame; slots matched or claimed this frame are stamped, so
// none is handed out twice in a frame. Returns −1 when every slot is in use.
int free_layer(const hd_gpu* r) {
    for (uint32_t i = 0; i < r->layer_count; i++) {
        if (r->layers[i].stamp != r->frame_stamp) return int(i);
    }
    return -1;
}

// Same rule as find_layer, with the dimensions compared first so that memcmp covers the same byte
// count on both sides.
int find_tilemap(const hd_gpu* r, const hd_gpu_tilemap* t) {
    for (uint32_t i = 0; i < hd_gpu_tilemap_slots; i++) {
        const hd_gpu_tilemap_slot& slot = r->tilemaps[i];
        if (slot.copy && slot.key == t->key && slot.width == t->width && slot.height == t->height &&
            std::memcmp(slot.copy, t->cells, size_t(t->width) * t->height) == 0)
            return int(i);
    }
    return -1;
}

int free_tilemap(const hd_gpu* r) {
    for (uint32_t i = 0; i < hd_gpu_tilemap_slots; i++) {
        if (r->tilemaps[i].stamp != r->frame_stamp) return int(i);
    }
    return -1;
}

// A slot filled for a frame that is then refused never reached the GPU: forget it.
void forget_unloaded(hd_gpu* r, const ppu_capture_export& capture) {
    for (uint32_t s = 0; s < capture.snapshot_count; s++) {
        if (!r->snapshot_upload[s] || r->snapshot_layer[s] < 0) continue;
        hd_gpu_layer_slot& slot = r->layers[r->snapshot_layer[s]];
        std::free(slot.copy);
        slot.copy = nullptr;
        r->snapshot_upload[s] = false;
    }
    for (uint32_t e = 0; e < capture.extra_count; e++) {
        if (!r->extra_upload[e] || r->extra_slot[e] < 0) continue;
        hd_gpu_tilemap_slot& slot = r->tilemaps[r->extra_slot[e]];
        std::free(slot.copy);
        slot.copy = nullptr;
        r->extra_upload[e] = false;
    }
}

bool map_layers(hd_gpu* r, const ppu_capture_export& capture) {
    // Matches first, so that a new snapshot never evicts one this frame still uses.
    for (uint32_t s = 0; s < capture.snapshot_count; s++) {
        const ppu_vram_snapshot* snap = capture.snapshots[s];
        const int layer = find_layer(r, snap->hash, snap->vram);
        // −1 survives the int16_t cast and marks the snapshot for the second pass.
        r->snapshot_layer[s] = int16_t(layer);
        r->snapshot_upload[s] = false;
        if (layer >= 0) r->layers[layer].stamp = r->frame_stamp;
    }
    // Second pass claims a slot for each unmatched snapshot. Running out of slots or memory
    // returns false with earlier claims still marked for upload; hd_gpu_map_inputs undoes them
    // through forget_unloaded.
    for (uint32_t s = 0; s < capture.snapshot_count; s++) {
        if (r->snapshot_layer[s] >= 0) continue;
        const ppu_vram_snapshot* snap = capture.snapshots[s];
        const int layer = free_layer(r);
        if (layer < 0) return false;
        hd_gpu_layer_slot& slot = r->layers[layer];
        // Buffers are kept across frames and allocated only on a slot's first use.
        if (!slot.copy) slot.copy = static_cast<uint8_t*>(std::malloc(hd_gpu_vram_bytes));
        if (!slot.copy) return false;
        std::memcpy(slot.copy, snap->vram, hd_gpu_vram_bytes);
        slot.key = snap->hash;
        slot.stamp = r->frame_stamp;
        r->snapshot_layer[s] = int16_t(layer);
        r->snapshot_upload[s] = true;
    }
    return true;
}

// Same two-pass scheme as map_layers for the extra tilemaps, with slot numbers stored as int8_t.
bool map_tilemaps(hd_gpu* r, const ppu_capture_export& capture) {
    for (uint32_t e = 0; e < capture.extra_count; e++) {
        const auto* t = static_cast<const hd_gpu_tilemap*>(capture.extras[e]);
        const int slot = find_tilemap(r, t);
        r->extra_slot[e] = int8_t(slot);
        r->extra_upload[e] = false;
        if (slot >= 0) r->tilemaps[slot].stamp = r->frame_stamp;
    }
    for (uint32_t e = 0; e < capture.extra_count; e++) {
        if (r->extra_slot[e] >= 0) continue;
        const auto* t = static_cast<const hd_gpu_tilemap*>(capture.extras[e]);
        const int index = free_tilemap(r);
        if (index < 0) return false;
        hd_gpu_tilemap_slot& slot = r->tilemaps[index];
        // Sized to the whole cells array rather than width × height, so the buffer fits any later
        // tilemap that reuses this slot.
        if (!slot.copy) slot.copy = static_cast<uint8_t*>(std::malloc(sizeof t->cells));
        if (!slot.copy) return false;
        std::memcpy(slot.copy, t->cells, size_t(t->width) * t->height);
        slot.key = t->key;
        slot.width = t->width;
        slot.height = t->height;
        slot.stamp = r->frame_stamp;
        r->extra_slot[e] = int8_t(index);
        r->extra_upload[e] = true;
    }
    return true;
}

// pitch is in bytes, so the offset is applied to a byte pointer before converting back to 32-bit
// pixels.
const uint32_t* row_at(const uint32_t* pixels, int pitch, uint32_t row) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t(pitch) * row);
}

bool whole(double v) { return v == std::floor(v); }

// Bit 0: the coordinate plane serves the line (its column steps are small
// enough for the integer interpolation); bit 1: that interpolation is exact.
uint32_t affine_flags(const ppu_capture_line& line, uint32_t scale) {
    const double* d = line.hd;
    // Keeps the integer interpolation from overflowing: the row's step is d[2] + d[6]·fy with fy <
    // 1, so |step| < 65536 and the column-to-column change in 1/65536 texel units, step·256, stays
    // under 2^24; with scales up to 64, sx·delta plus fraction·s still fits an int.
    if (!(std::fabs(d[6]) + std::fabs(d[2]) < 65536.0 && std::fabs(d[7]) + std::fabs(d[3]) < 65536.0)) return 0;
    for (int i = 0; i < 8; i++) {
        // A fractional parameter leaves positions off the exact grid, so only bit 0 is set and the
        // composite keeps its boundary check.
        if (!whole(d[i])) return 1;
    }
    // With whole parameters and a power-of-two scale, every column-edge position is a multiple of
    // 1/(256·scale), which 16 fraction bits hold exactly for scales up to 256, so the
    // interpolation is marked exact.
    return power_of_two(scale) ? 3 : 1;
}

// Packs one line into the 24 integers the composite reads as six RGBA texels: texel 0 holds state,
// picture layer, M7SEL and brightness; texel 1 and the start of texel 2 hold the six m7 values,
// followed by first_x, left, right, fixed colour, CGWSEL and CGADSUB. Texel 4 holds the extra
// tilemap slot + 1 (0 for none), its size and the affine flags; texel 5 holds the extra offsets.
void fill_metadata(const hd_gpu* r, const ppu_capture_export& capture, const ppu_capture_line& line, uint32_t scale,
                   int32_t* m) {
    const bool mode7 = line.state != ppu_capture_native;
    m[0] = line.state;
    m[1] = mode7 ? r->snapshot_layer[line.vram_snapshot] : 0;
    m[2] = line.m7sel;
    m[3] = line.brightness;
    m[4] = line.m7[0];
    m[5] = line.m7[1];
    m[6] = line.m7[2];
    m[7] = line.m7[3];
    m[8] = line.m7[4];
    m[9] = line.m7[5];
    m[10] = line.first_x;
    m[11] = line.left;
    m[12] = line.right;
    m[13] = line.fixed_colour & 0x7FFF;
    m[14] = line.cgwsel;
    m[15] = line.cgadsub;
    m[16] = 0;
    m[17] = 0;
    m[18] = 0;
    if (line.extra_tilemap != 0) {
        const auto* t = static_cast<const hd_gpu_tilemap*>(capture.extras[line.extra_tilemap - 1]);
        m[16] = r->extra_slot[line.extra_tilemap - 1] + 1;
        m[17] = int32_t(t->width);
        m[18] = int32_t(t->height);
    }
    // Without the coordinate program the plane is never drawn, so no line may read it.
    m[19] = line.state == ppu_capture_mode7_hd && r->programs.coordinates ? int32_t(affine_flags(line, scale)) : 0;
    m[20] = line.extra_x;
    m[21] = line.extra_y;
    m[22] = 0;
    m[23] = 0;
}

// Reallocates storage with TexImage2D only when the size recorded for this unit changes; otherwise
// the existing texture is overwritten in place. Leaves unit as the active texture.
void upload_plane(hd_gpu* r, int unit, GLenum internal_format, GLenum format, GLenum type, uint32_t width,
                  uint32_t height, const void* data) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(GL_TEXTURE_2D, r->textures[unit]);
    hd_gpu_plane_size& size = r->planes[unit];
    if (size.width != width || size.height != height) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(internal_format), GLsizei(width), GLsizei(height), 0, format, type,
                      data);
        size = {width, height};
    } else {
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), format, type, data);
    }
}

}  // namespace

// Validates the whole capture before touching any slot, so a rejected capture leaves the caches as
// they were. Clearing extra_upload first keeps forget_unloaded from acting on the previous frame's
// flags if map_layers fails before map_tilemaps sets them.
bool hd_gpu_map_inputs(hd_gpu* r, const ppu_capture_export& capture) {
    for (uint32_t i = 0; i < capture.line_count; i++) {
        if (!line_valid(capture.lines[i], capture)) return false;
    }
    for (uint32_t s = 0; s < capture.snapshot_count; s++) {
        if (capture.snapshots[s] == nullptr) return false;
    }
    // Each extra needs its own slot within one frame, so more extras than slots could never all be
    // placed.
    if (capture.extra_count > hd_gpu_tilemap_slots) return false;
    for (uint32_t e = 0; e < capture.extra_count; e++) {
        if (!tilemap_valid(static_cast<const hd_gpu_tilemap*>(capture.extras[e]))) return false;
    }
    for (uint32_t e = 0; e < capture.extra_count; e++) r->extra_upload[e] = false;
    if (map_layers(r, capture) && map_tilemaps(r, capture)) return true;
    forget_unloaded(r, capture);
    return false;
}

// Builds a complete new set in next and swaps it in only when every allocation succeeded, so a
// failure keeps the old buffers and sizes. calloc zeroes the planes; the object plane holds four
// 16-bit values per pixel and the palette 256 entries per line.
bool hd_gpu_staging_resize(hd_gpu_staging* staging, uint32_t width, uint32_t lines) {
    if (staging->width == width && staging->lines == lines && staging->native) return true;
    hd_gpu_staging next;
    next.width = width;
    next.lines = lines;
    const size_t pixels = size_t(width) * lines;
    next.native = static_cast<uint32_t*>(std::calloc(pixels, sizeof(uint32_t)));
    next.object = static_cast<uint16_t*>(std::calloc(pixels * 4, sizeof(uint16_t)));
    next.palette = static_cast<uint16_t*>(std::calloc(size_t(256) * lines, sizeof(uint16_t)));
    next.metadata = static_cast<int32_t*>(std::calloc(size_t(4) * hd_gpu_metadata_texels * lines, sizeof(int32_t)));
    next.affine = static_cast<uint32_t*>(std::calloc(size_t(4) * hd_gpu_affine_texels * lines, sizeof(uint32_t)));
    next.overlay = static_cast<uint32_t*>(std::calloc(pixels, sizeof(uint32_t)));
    if (!next.native || !next.object || !next.palette || !next.metadata || !next.affine || !next.overlay) {
        hd_gpu_staging_free(&next);
        return false;
    }
    hd_gpu_staging_free(staging);
    *staging = next;
    return true;
}

// free accepts null, and the reset to zero makes a repeated call free nothing.
void hd_gpu_staging_free(hd_gpu_staging* staging) {
    std::free(staging->native);
    std::free(staging->object);
    std::free(staging->palette);
    std::free(staging->metadata);
    std::free(staging->affine);
    std::free(staging->overlay);
    *staging = {};
}

// Needs hd_gpu_map_inputs first, because fill_metadata reads the slot numbers it assigned. Without
// a frame or overlay buffer the line's own pixels are used, with the overlay starting 1024 values
// into them.
void hd_gpu_fill_staging(hd_gpu* r, const ppu_capture_export& capture, uint32_t scale, const uint32_t* frame,
                         int frame_pitch, const uint32_t* overlay, int overlay_pitch) {
    hd_gpu_staging& st = r->staging;
    const uint32_t width = capture.width;
    for (uint32_t y = 0; y < capture.line_count; y++) {
        const ppu_capture_line& line = capture.lines[y];
        const size_t row = size_t(y) * width;
        std::memcpy(st.native + row, frame ? row_at(frame, frame_pitch, y) : line.pixels, width * sizeof(uint32_t));
        std::memcpy(st.overlay + row, overlay ? row_at(overlay, overlay_pitch, y) : line.pixels + 1024,
                    width * sizeof(uint32_t));
        std::memcpy(st.palette + size_t(y) * 256, line.cgram, sizeof line.cgram);
        // Interleaved in the order the composite reads as object.x to object.w: key, colour,
        // coverage, reserved; a nonzero reserved value makes the composite show the native pixel.
        uint16_t* object = st.object + row * 4;
        for (uint32_t x = 0; x < width; x++) {
            object[x * 4 + 0] = line.obj_keys[x];
            object[x * 4 + 1] = line.obj_colours[x];
            object[x * 4 + 2] = line.coverage[x];
            object[x * 4 + 3] = line.reserved[x];
        }
        fill_metadata(r, capture, line, scale, st.metadata + size_t(y) * 4 * hd_gpu_metadata_texels);
        std::memcpy(st.affine + size_t(y) * 4 * hd_gpu_affine_texels, line.hd, sizeof line.hd);
    }
}

// Sends only the snapshots and tilemaps that hd_gpu_map_inputs marked new, each into its slot's
// array layer, and counts the rest as reused. The six per-line planes are sent every frame.
void hd_gpu_upload(hd_gpu* r, const ppu_capture_export& capture) {
    hd_gpu_stats& stats = r->stats;
    stats.uploaded_bytes = 0;
    stats.layers_uploaded = 0;
    stats.layers_reused = 0;

    gl.ActiveTexture(GL_TEXTURE0 + hd_unit_picture);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, r->textures[hd_unit_picture]);
    for (uint32_t s = 0; s < capture.snapshot_count; s++) {
        if (!r->snapshot_upload[s]) {
            stats.layers_reused++;
            continue;
        }
        gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, r->snapshot_layer[s], 256, 128, 1, GL_RED_INTEGER,
                         GL_UNSIGNED_SHORT, capture.snapshots[s]->vram);
        stats.layers_uploaded++;
        stats.uploaded_bytes += hd_gpu_vram_bytes;
    }
    gl.ActiveTexture(GL_TEXTURE0 + hd_unit_tilemaps);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, r->textures[hd_unit_tilemaps]);
    for (uint32_t e = 0; e < capture.extra_count; e++) {
        if (!r->extra_upload[e]) {
            stats.layers_reused++;
            continue;
        }
        const auto* t = static_cast<const hd_gpu_tilemap*>(capture.extras[e]);
        gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, r->extra_slot[e], GLsizei(t->width), GLsizei(t->height), 1,
                         GL_RED_INTEGER, GL_UNSIGNED_BYTE, t->cells);
        stats.layers_uploaded++;
        stats.uploaded_bytes += uint64_t(t->width) * t->height;
    }

    const hd_gpu_staging& st = r->staging;
    const uint32_t width = st.width, lines = st.lines;
    upload_plane(r, hd_unit_native, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, width, lines, st.native);
    upload_plane(r, hd_unit_object, GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, width, lines, st.object);
    upload_plane(r, hd_unit_palette, GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 256, lines, st.palette);
    upload_plane(r, hd_unit_metadata, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, hd_gpu_metadata_texels, lines,
                 st.metadata);
    upload_plane(r, hd_unit_affine, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, hd_gpu_affine_texels, lines,
                 st.affine);
    upload_plane(r, hd_unit_overlay, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, width, lines, st.overlay);
    // 672 bytes per line are 256 two-byte palette entries, 24 metadata integers and eight doubles
    // (512 + 96 + 64); 16 bytes per pixel are native 4, object 8 and overlay 4.
    stats.uploaded_bytes += uint64_t(lines) * 672 + uint64_t(width) * lines * 16;
}

// Frees every cached copy and zeroes the slots, so the next frame matches nothing and uploads
// every snapshot and tilemap again.
void hd_gpu_free_caches(hd_gpu* r) {
    for (hd_gpu_layer_slot& slot : r->layers) {
        std::free(slot.copy);
        slot = {};
    }
    for (hd_gpu_tilemap_slot& slot : r->tilemaps) {
        std::free(slot.copy);
        slot = {};
    }
    hd_gpu_staging_free(&r->staging);
}
