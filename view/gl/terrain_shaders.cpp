#include "view/gl/terrain_shaders.h"

namespace v_gui::shaders
{

const char *const full_screen_vertex = R"(#version 330 core
out vec2 screen;
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    screen = corner;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// The 2D view's normal is (vz, uz, -1) from forward differences, lit by
// `light` at the angle between them; here the differences are scaled like the
// 3D relief. The sun is then followed from each sample up the slope of its
// rays: the closest the ray passes over the ground gives a soft edge. One
// texel is `spacing` samples of the map.
const char *const sunlight_fragment = R"(#version 330 core
uniform sampler2D heights;
uniform sampler2D colours;
uniform ivec2 size;
uniform float z_scale;
uniform float spacing;
uniform float highest;
uniform vec3 light;
uniform vec3 sun;
uniform float intensity;
uniform float ambient;
out vec4 colour;

float sample_at(ivec2 p)
{
    return texelFetch(heights, p & (size - 1), 0).r;
}

float sunlit(vec2 p, float h)
{
    vec2 along = normalize(sun.xy);
    float rise = sun.z / length(sun.xy) / z_scale * spacing;
    float seen = 1.0;
    float t = 1.5;
    for (int i = 0; i < 48; ++i) {
        float ray = h + rise * t;
        if (ray > highest)
            break;
        float ground = textureLod(heights, (p + along * t + 0.5) / vec2(size), 0.0).r;
        seen = min(seen, 6.0 * (ray - ground) * z_scale / (t * spacing));
        if (seen <= 0.0)
            return 0.0;
        t += max(1.0, 0.15 * t);
    }
    return smoothstep(0.0, 1.0, clamp(seen, 0.0, 1.0));
}

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    float h = sample_at(p);
    float uz = (h - sample_at(p + ivec2(1, 0))) * z_scale / spacing;
    float vz = (h - sample_at(p + ivec2(0, 1))) * z_scale / spacing;
    vec3 n = vec3(vz, uz, -1.0);
    float d = max(0.0, -dot(n, light) / (length(n) * length(light))) * intensity;
    d = max(d * sunlit(vec2(p), h), 0.01);
    int index = (h > -1.0 && h < 1024.0) ? int(h) : 1023;
    vec3 band = texelFetch(colours, ivec2(index, 0), 0).rgb * 255.0;
    colour = vec4(clamp((d * band + ambient) / 255.0, 0.0, 1.0), 1.0);
}
)";

const char *const sky_fragment = R"(#version 330 core
uniform mat4 inverse_view_projection;
uniform vec3 eye;
uniform vec3 sun;
in vec2 screen;
out vec4 colour;
void main()
{
    vec4 far = inverse_view_projection * vec4(screen, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - eye);
    float up = direction.y;
    vec3 horizon = vec3(0.72, 0.81, 0.93);
    vec3 zenith = vec3(0.20, 0.40, 0.78);
    vec3 below = vec3(0.55, 0.64, 0.80);
    vec3 sky = up >= 0.0 ? mix(horizon, zenith, pow(up, 0.6)) : mix(horizon, below, min(1.0, -up * 4.0));
    float towards_sun = max(dot(direction, normalize(sun)), 0.0);
    sky += vec3(0.25, 0.22, 0.12) * pow(towards_sun, 64.0) + vec3(0.6, 0.55, 0.4) * step(0.9995, towards_sun);
    colour = vec4(min(sky, vec3(1.0)), 1.0);
}
)";

// One patch of the grid: `cells` cells of `step` texels (2^level) from
// `origin`, a texel being `spacing` samples of the map, its heights the maxima of the blocks centred on its vertices
// (mip level `level`), so a far summit keeps its height. A rim of vertices hangs down to below the
// lowest ground: it closes the gaps to coarser neighbours and the map's sides.
const char *const terrain_vertex = R"(#version 330 core
uniform sampler2D heights;
uniform ivec2 size;
uniform ivec2 origin;
uniform int cells;
uniform int step;
uniform int level;
uniform vec2 tile;
uniform float rim_bottom;
uniform float z_scale;
uniform float spacing;
uniform mat4 view_projection;
out vec2 map;
out float rim;

void main()
{
    ivec2 g = ivec2(gl_VertexID % (cells + 3), gl_VertexID / (cells + 3)) - 1;
    bool on_rim = any(lessThan(g, ivec2(0))) || any(greaterThan(g, ivec2(cells)));
    ivec2 at = origin + clamp(g, ivec2(0), ivec2(cells)) * step;
    float h = on_rim ? rim_bottom : texelFetch(heights, (at & (size - 1)) >> level, level).r;
    rim = on_rim ? 1.0 : 0.0;
    map = (vec2(at) + 0.5) / vec2(size);
    gl_Position = view_projection * vec4(float(at.x) * spacing + tile.x, h * z_scale, float(at.y) * spacing + tile.y, 1.0);
}
)";

// The tint goes over the colour as a premultiplied overlay; the brush's ring
// inverts the colour along a line about a pixel wide.
const char *const terrain_fragment = R"(#version 330 core
uniform sampler2D sunlight;
uniform sampler2D tint;
uniform bool tinted;
uniform ivec2 size;
uniform float spacing;
uniform vec3 brush;
in vec2 map;
in float rim;
out vec4 colour;
void main()
{
    colour = vec4(texture(sunlight, map).rgb * (1.0 - 0.35 * rim), 1.0);
    if (tinted) {
        vec4 over = texture(tint, map);
        colour.rgb = over.rgb + colour.rgb * (1.0 - over.a);
    }
    if (brush.z > 0.0) {
        vec2 extent = vec2(size) * spacing;
        vec2 d = (map * vec2(size) - 0.5) * spacing - brush.xy;
        d -= extent * floor(d / extent + 0.5);
        float from_ring = abs(length(d) - brush.z);
        if (from_ring < fwidth(length(d)) && rim == 0.0)
            colour.rgb = 1.0 - colour.rgb;
    }
}
)";

} // namespace v_gui::shaders
