// The GLSL programs of the high-resolution Mode 7 renderer. Everything the
// composite decides is done in integers so that every scale gives the same
// texel choices as the native picture; only lines with double-precision
// parameters (OpenGL 4.0) take doubles.
#include <cstdio>

#include "host/video/gl_api.h"
#include "host/video/gl_shader.h"
#include "host/mode7_hd/hd_gpu_internal.h"

namespace {

// Drawn with three vertices and no vertex buffer: ids 0, 1 and 2 give (0,0), (2,0) and (0,2),
// which after ×2−1 become (−1,−1), (3,−1) and (−1,3). That single triangle contains the whole
// [−1,1] clip square, so every target pixel gets one fragment.
const char* const vertex_source = R"(#version 330 core
// One triangle that covers the whole target.
void main() {
    int id = gl_VertexID;
    gl_Position = vec4(vec2(float((id << 1) & 2), float(id & 2)) * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Prepended to a fragment body as a separate source string; the vertex source carries its own
// version line and takes an empty prefix instead.
const char* const plain_prefix = "#version 330 core\n";
// Version 4.00 brings the double type and packDouble2x32 that the HD_AFFINE blocks use, so the
// same composite body built with this prefix becomes the affine variant.
const char* const affine_prefix = "#version 400 core\n#define HD_AFFINE 1\n";

// Each output pixel maps to a position p at the requested resolution by centre rounding, p =
// ((2·pixel+1)·requested)/(2·output_size); n = p/scale is the native texel and sx, sy the
// sub-pixel. Scale 1, line state 1 or a nonzero fourth object channel copy the native pixel, and
// columns outside the line's left/right bounds are black. Otherwise coord() floors (o + x·step +
// (sx·step + sy·row)/s)/256 in integers: o = 0, step = 256, s = 8, x = 3, sx = 4 gives 3 +
// fd(1024, 2048) = 3.
const char* const composite_source = R"(
out vec4 frag_colour;

uniform usampler2D native_plane;
uniform usampler2D object_plane;
uniform usampler2D palette_plane;
uniform isampler2D metadata;
uniform usampler2DArray picture;
uniform usampler2DArray tilemaps;
uniform usampler2D affine_plane;
uniform usampler2D overlay_plane;
#ifdef HD_AFFINE
uniform isampler2D coordinate_plane;
#endif
uniform uvec2 requested;
uniform uvec2 output_size;
uniform uint scale;

// Division rounding toward minus infinity, for b > 0; ~a is -a - 1 without overflow.
int fd(int a, int b) {
    return a >= 0 ? a / b : ~(~a / b);
}

// One axis of the integer texel position at sub-pixel (sx, sy).
int coord(int o, int step, int row, int x, int sx, int sy, int s) {
    int q = o + x * step;
    int b = fd(q, 256);
    return b + fd((q - 256 * b) * s + sx * step + sy * row, 256 * s);
}

uvec3 rgb_of(uint pixel) {
    return uvec3((pixel >> 16) & 255u, (pixel >> 8) & 255u, pixel & 255u);
}

uint word_colour(uint word, uint object_colour, int line) {
    uint layer = (word >> 8) & 15u;
    if (layer == 4u || layer == 6u) return object_colour;
    return texelFetch(palette_plane, ivec2(int(word & 255u), line), 0).r;
}

bool region_selected(uint field, bool inside) {
    return field == 3u || (field == 1u && !inside) || (field == 2u && inside);
}

#ifdef HD_AFFINE
double affine_value(int line, int i) {
    uvec4 t = texelFetch(affine_plane, ivec2(i >> 1, line), 0);
    return (i & 1) == 0 ? packDouble2x32(t.xy) : packDouble2x32(t.zw);
}

// One axis from the coordinate texels of columns n.x and n.x + 1.
void interpolate(int lo_whole, int lo_fraction, int hi_whole, int hi_fraction, int sx, int s,
                 inout int t, inout bool certain) {
    if ((lo_fraction & 65536) != 0) {
        t = lo_whole;
        certain = true;
        return;
    }
    int fraction = lo_fraction & 65535;
    int delta = (hi_whole - lo_whole) * 65536 + (hi_fraction & 65535) - fraction;
    int numerator = fraction * s + sx * delta;
    int den = s * 65536;
    int q = fd(numerator, den);
    t = lo_whole + q;
    int rest = numerator - q * den;
    certain = !(rest <= 2 * s || rest >= den - 2 * s);
}

int exact_axis(int line, int axis, int x, int sx, int sy, int s) {
    precise double fy = double(sy) / double(s);
    precise double px = double(x) + double(sx) / double(s);
    precise double origin = affine_value(line, axis) + affine_value(line, 4 + axis) * fy;
    precise double step = affine_value(line, 2 + axis) + affine_value(line, 6 + axis) * fy;
    precise double position = (origin + px * step) / 256.0;
    return int(floor(position));
}
#endif

void main() {
    uvec2 pixel = uvec2(gl_FragCoord.xy);
    uvec2 p = ((2u * pixel + 1u) * requested) / (2u * output_size);
    uvec2 n = p / scale;
    int s = int(scale);
    int sx = int(p.x % scale);
    int sy = int(p.y % scale);
    int line = int(n.y);

    ivec4 m0 = texelFetch(metadata, ivec2(0, line), 0);
    uint native_pixel = texelFetch(native_plane, ivec2(n), 0).r;
    uvec4 object = texelFetch(object_plane, ivec2(n), 0);
    if (scale == 1u || m0.x == 1 || object.w != 0u) {
        frag_colour = vec4(vec3(rgb_of(native_pixel)) / 255.0, 1.0);
        return;
    }
    ivec4 m1 = texelFetch(metadata, ivec2(1, line), 0);
    ivec4 m2 = texelFetch(metadata, ivec2(2, line), 0);
    ivec4 m3 = texelFetch(metadata, ivec2(3, line), 0);
    int x = m2.z + int(n.x);
    if (x < m2.w || x >= m3.x) {
        frag_colour = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

    uint coverage = object.z;
    uint m7sel = uint(m0.z);
    int layer = m0.y;
    uint index = 0u;
    if ((coverage & 3u) != 0u) {
        ivec2 t = ivec2(0);
#ifdef HD_AFFINE
        if (m0.x == 3) {
            bool certain_x = false;
            bool certain_y = false;
            int flags = texelFetch(metadata, ivec2(4, line), 0).w;
            if ((flags & 1) != 0) {
                int row = int(pixel.y);
                ivec4 lo = texelFetch(coordinate_plane, ivec2(int(n.x), row), 0);
                ivec4 hi = texelFetch(coordinate_plane, ivec2(int(n.x) + 1, row), 0);
                interpolate(lo.x, lo.z, hi.x, hi.z, sx, s, t.x, certain_x);
                interpolate(lo.y, lo.w, hi.y, hi.w, sx, s, t.y, certain_y);
                if ((flags & 2) != 0) {
                    certain_x = true;
                    certain_y = true;
                }
            }
            if (!certain_x) t.x = exact_axis(line, 0, x, sx, sy, s);
            if (!certain_y) t.y = exact_axis(line, 1, x, sx, sy, s);
        } else
#endif
        {
            t = ivec2(coord(m1.x, m1.z, m2.x, x, sx, sy, s), coord(m1.y, m1.w, m2.y, x, sx, sy, s));
        }
        bool outside = t.x < 0 || t.x > 1023 || t.y < 0 || t.y > 1023;
        bool outside_fixed = outside && (m7sel & 0x80u) != 0u;
        if (!(outside_fixed && (m7sel & 0x40u) == 0u)) {
            ivec2 w = t & 1023;
            uint tile = 0u;
            ivec4 m4 = texelFetch(metadata, ivec2(4, line), 0);
            if (outside_fixed) {
                tile = 0u;
            } else if (m4.x != 0) {
                ivec4 m5 = texelFetch(metadata, ivec2(5, line), 0);
                ivec2 cell = ((t + m5.xy) >> 3) & (m4.yz - 1);
                tile = texelFetch(tilemaps, ivec3(cell, m4.x - 1), 0).r;
            } else {
                int word = (w.y >> 3) * 128 + (w.x >> 3);
                tile = texelFetch(picture, ivec3(word & 255, word >> 8, layer), 0).r & 255u;
            }
            int word = int(tile) * 64 + (w.y & 7) * 8 + (w.x & 7);
            index = texelFetch(picture, ivec3(word & 255, word >> 8, layer), 0).r >> 8;
        }
    }

    uint mode7_word = index != 0u ? (0x5000u | index) : 0x500u;
    uint main_word = (coverage & 1u) != 0u ? mode7_word : 0x500u;
    uint sub_word = (coverage & 2u) != 0u ? mode7_word : 0x500u;
    if ((coverage & 4u) != 0u && object.x > main_word) main_word = object.x;
    if ((coverage & 8u) != 0u && object.x > sub_word) sub_word = object.x;

    uint cgwsel = uint(m3.z);
    uint cgadsub = uint(m3.w);
    bool inside = (coverage & 16u) != 0u;
    bool clipped = region_selected((cgwsel >> 6) & 3u, inside);
    uint main_layer = (main_word >> 8) & 15u;
    // Sources above the backdrop (sprites of palettes 0-3) never take part in colour maths.
    bool math = !region_selected((cgwsel >> 4) & 3u, inside) && main_layer <= 5u &&
                ((cgadsub >> main_layer) & 1u) != 0u;
    uint main_colour = word_colour(main_word, object.y, line);
    uint other = uint(m3.y);
    bool halve = (cgadsub & 0x40u) != 0u;
    if ((cgwsel & 2u) != 0u) {
        if ((sub_word & 255u) != 0u) {
            other = word_colour(sub_word, object.y, line);
        } else {
            halve = false;
        }
    }
    int brightness = m0.w;
    uvec3 rgb;
    for (int c = 0; c < 3; c++) {
        int q = clipped ? 0 : int((main_colour >> (5 * c)) & 31u);
        if (math) {
            int o = int((other >> (5 * c)) & 31u);
            q = (cgadsub & 0x80u) != 0u ? max(0, q - o) : q + o;
            if (halve) q >>= 1;
            q = min(q, 31);
        }
        rgb[c] = uint(((q << 3) | (q >> 2)) * brightness / 15);
    }

    uint cover = texelFetch(overlay_plane, ivec2(n), 0).r;
    uint alpha = cover >> 24;
    uvec3 over = rgb_of(cover);
    rgb = min(uvec3(255u), (rgb * (255u - alpha) + over * 255u + 127u) / 255u);
    frag_colour = vec4(vec3(rgb) / 255.0, 1.0);
}
)";

// Per target row, the exact texel position of every column edge of the
// captured line, for the composite to interpolate in integers.
const char* const coordinate_source = R"(
out ivec4 coordinate;

uniform isampler2D metadata;
uniform usampler2D affine_plane;
uniform uint requested_height;
uniform uint output_height;
uniform uint scale;

double affine_value(int line, int i) {
    uvec4 t = texelFetch(affine_plane, ivec2(i >> 1, line), 0);
    return (i & 1) == 0 ? packDouble2x32(t.xy) : packDouble2x32(t.zw);
}

void main() {
    uint y = uint(gl_FragCoord.y);
    int column = int(gl_FragCoord.x);
    uint py = ((2u * y + 1u) * requested_height) / (2u * output_height);
    int line = int(py / scale);
    ivec4 m0 = texelFetch(metadata, ivec2(0, line), 0);
    if (m0.x != 3) {
        coordinate = ivec4(0);
        return;
    }
    int x_offset = texelFetch(metadata, ivec2(2, line), 0).z;
    precise double fy = double(py % scale) / double(scale);
    precise double px = double(x_offset + column);
    ivec2 whole;
    ivec2 fraction;
    for (int axis = 0; axis < 2; axis++) {
        precise double origin = affine_value(line, axis) + affine_value(line, 4 + axis) * fy;
        precise double step = affine_value(line, 2 + axis) + affine_value(line, 6 + axis) * fy;
        precise double t = (origin + px * step) / 256.0;
        precise double w = floor(t);
        whole[axis] = int(w);
        fraction[axis] = int((t - w) * 65536.0) + (step == 0.0 ? 65536 : 0);
    }
    coordinate = ivec4(whole, fraction);
}
)";

constexpr int log_limit = 2048;

// Compiles one stage from two source strings, so one body can serve under different version
// prefixes; on failure the driver log goes to stderr and 0 is returned.
GLuint compile(GLenum kind, const char* prefix, const char* body) {
    const char* parts[2] = {prefix, body};
    char log[log_limit + 1];
    const GLuint shader = gl_compile_stage(kind, parts, 2, log, sizeof log);
    if (shader == 0) std::fprintf(stderr, "SNES HD GPU shader: %s\n", log);
    return shader;
}

// Compiles body as a fragment stage and links it with the shared vertex shader; returns 0 on
// either failure, after printing the log.
GLuint link(GLuint vertex, const char* prefix, const char* body) {
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, prefix, body);
    if (fragment == 0) return 0;
    char log[log_limit + 1];
    const GLuint program = gl_link_stages(vertex, fragment, log, sizeof log);
    if (program == 0) std::fprintf(stderr, "SNES HD GPU shader: %s\n", log);
    gl.DeleteShader(fragment);  // a linked program keeps what it needs
    return program;
}

}  // namespace

// Fills programs from scratch and returns false only when the vertex shader or the plain composite
// fails, after freeing what was built. The two OpenGL 4.0 programs requested by with_affine may
// fail without failing the call; their absence shows only as zero fields.
bool hd_gpu_build_programs(hd_gpu_programs* programs, bool with_affine) {
    *programs = {};
    // Empty prefix, because vertex_source starts with its own version line.
    programs->vertex = compile(GL_VERTEX_SHADER, "", vertex_source);
    if (programs->vertex == 0) return false;
    // Required for any drawing, so its failure frees the vertex shader and fails the build. In
    // this composite a Mode 7 hit becomes key 0x5000|index (layer field 0) and a miss 0x500 (layer
    // field 5, palette entry 0); the object key replaces it on main or sub screen when coverage
    // bit 4 or 8 allows and it compares larger. Colour maths adds, or with CGADSUB bit 7
    // subtracts, the other colour per 5-bit channel, halves on bit 6 and clamps; q = 31 expands to
    // (31<<3)|(31>>2) = 255 before scaling by brightness/15.
    programs->composite = link(programs->vertex, plain_prefix, composite_source);
    if (programs->composite == 0) {
        hd_gpu_free_programs(programs);
        return false;
    }
    if (with_affine) {
        // A failed affine build leaves the field 0 and the function still succeeds. In this
        // variant, lines with state 3 take each axis from the coordinate texels of columns n.x and
        // n.x+1: the 16-bit fractions are blended at sx/s in integers, and a result whose
        // remainder lies within 2·s of a texel boundary is uncertain and recomputed in double by
        // exact_axis, unless flag bit 1 marks the interpolation exact.
        programs->composite_affine = link(programs->vertex, affine_prefix, composite_source);
        // Tried only after the affine composite links, since only that program reads its output.
        // It writes, per target row and native column edge, the whole texel and the 16-bit
        // fraction of both axes, adding 65536 to the fraction when that axis's step is zero so the
        // composite takes the whole part directly.
        if (programs->composite_affine != 0)
            programs->coordinates = link(programs->vertex, affine_prefix, coordinate_source);
    }
    return true;
}

// Releases whatever is nonzero, programs before the shared vertex shader, then zeroes every field,
// so a second call finds only zeros and deletes nothing.
void hd_gpu_free_programs(hd_gpu_programs* programs) {
    if (programs->coordinates) gl.DeleteProgram(programs->coordinates);
    if (programs->composite_affine) gl.DeleteProgram(programs->composite_affine);
    if (programs->composite) gl.DeleteProgram(programs->composite);
    if (programs->vertex) gl.DeleteShader(programs->vertex);
    *programs = {};
}
