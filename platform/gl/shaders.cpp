#include "platform/gl/shaders.h"

namespace md::gl {

std::string_view VersionPreamble(ShaderDialect dialect) {
  switch (dialect) {
    case ShaderDialect::kDesktop330: return "#version 330 core\n";
    case ShaderDialect::kEs300:
      return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
             "precision highp sampler2DShadow;\n";
  }
  return "#version 330 core\n";
}

// Instances carry their model matrix (locations 3-6) and a tint (7). The lit program is built in
// variants by defines (TEXTURED, TILED texture coordinates in metres, UNLIT, SPECULAR per pixel or
// SPECULAR_VERTEX, SHADOW_TAPS 1 or 4, FOG_MODE 0 linear, 1 exp, 2 exp2, and LIT_PER_VERTEX when
// nothing but the texture and fog varies across a face),
// so a surface pays only for what it uses: the software renderer runs every instruction,
// branches and all, and interpolates every value a fragment reads.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform vec4 u_uv_transform;  // scale xy, offset zw
uniform float u_normal_offset;
uniform vec3 u_light_dir;     // the way the light travels
uniform vec3 u_light_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform float u_emission;
uniform vec3 u_camera_pos;
uniform vec3 u_camera_forward;
uniform vec4 u_fog;           // mode, start, end, density
uniform float u_gloss;
uniform vec4 u_color;
out vec3 v_world;
out float v_fog;     // linear fog: its factor before clamping; the others: the depth
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadow;
out vec3 v_ambient;  // ambient and self light
out vec3 v_sun;      // what the sun adds where it is not shadowed
out vec3 v_spec;     // the highlight, at Low and Medium (per pixel at High)
void main() {
  mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
  vec4 w = m * vec4(a_position, 1.0);
  // The normal matrix of rotation x scale is mat3(m) * scale^-2: no inverse per vertex.
  mat3 r = mat3(m);
  vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
  vec3 n = normalize(r * (a_normal / s2));
  v_normal = n;
  v_world = w.xyz;
#ifdef TILED
  // The texture laid in metres along the object's own axes, projected on the face's main axis
  // (a stretched box keeps its texture's size), from the box's lower corner so that a wall's
  // floors start at its foot; v runs down the picture, so up is -y.
  vec3 p = (a_position + 0.5) * sqrt(s2);
  vec3 an = abs(a_normal);
  vec2 t = an.y >= max(an.x, an.z) ? p.xz : (an.x >= an.z ? vec2(p.z, -p.y) : vec2(p.x, -p.y));
  v_uv = t * u_uv_transform.xy + u_uv_transform.zw;
#else
  v_uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
#endif
  // A directional light and a sky/ground ambient depend on the normal alone, so they are exact
  // per vertex on flat faces and smooth enough on low-poly curves: the pixels are spared them.
  v_ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5) + u_emission;
  v_sun = u_light_color * max(dot(n, -u_light_dir), 0.0);
#ifdef SPECULAR_VERTEX
  vec3 h = normalize(normalize(u_camera_pos - w.xyz) - u_light_dir);
  v_spec = u_light_color * (pow(max(dot(n, h), 0.0), mix(8.0, 96.0, u_gloss)) * u_gloss * max(dot(n, -u_light_dir), 0.0));
#else
  v_spec = vec3(0.0);
#endif
#ifdef SHADOW_TAPS
  v_shadow = u_light_view_proj * vec4(w.xyz + n * u_normal_offset, 1.0);
#else
  v_shadow = vec4(0.0);
#endif
  // Fog goes by the depth along the view: linear in the position, so worked out per vertex it
  // is exact at every pixel however large the face (a distance from the eye would not be).
  float depth = dot(w.xyz - u_camera_pos, u_camera_forward);
#if defined(FOG_MODE) && FOG_MODE == 0
  v_fog = (u_fog.z - depth) / max(u_fog.z - u_fog.y, 0.001);
#else
  v_fog = depth;
#endif
#ifdef LIT_PER_VERTEX
  // Nothing varies across the face but fog: the whole colour is made here.
  v_color = vec4(u_color.rgb * i_color.rgb * (v_ambient + v_sun) + v_spec, u_color.a * i_color.a);
#else
  v_color = i_color;
#endif
  gl_Position = u_view_proj * w;
}
)";

const char* const kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadow;
in float v_fog;
in vec3 v_ambient;
in vec3 v_sun;
in vec3 v_spec;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_texel;
uniform float u_shadow_strength;
uniform vec4 u_color;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_camera_pos;
uniform float u_gloss;
uniform vec4 u_fog;                // mode, start, end, density
uniform vec3 u_fog_color;
layout(location = 0) out vec4 o_color;

#ifdef SHADOW_TAPS
float ShadowAt(vec3 p) {
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
#if SHADOW_TAPS == 1
  return texture(u_shadow_map, p);
#else
  float d = u_shadow_texel * 0.75;
  return 0.25 * (texture(u_shadow_map, p + vec3(-d, -d, 0.0)) + texture(u_shadow_map, p + vec3(d, -d, 0.0)) +
                 texture(u_shadow_map, p + vec3(-d, d, 0.0)) + texture(u_shadow_map, p + vec3(d, d, 0.0)));
#endif
}
#endif

void main() {
#ifdef LIT_PER_VERTEX
  vec4 albedo = v_color;
#ifdef TEXTURED
  // Light per vertex times the texture: one read and one multiply a pixel.
  albedo *= texture(u_texture, v_uv);
#endif
  vec3 color = albedo.rgb;
#else
  vec4 albedo = u_color * v_color;
#ifdef TEXTURED
  albedo *= texture(u_texture, v_uv);
#endif
  vec3 color = albedo.rgb;
#ifndef UNLIT
  float shadow = 1.0;
#ifdef SHADOW_TAPS
  shadow = mix(1.0, ShadowAt(v_shadow.xyz / v_shadow.w * 0.5 + 0.5), u_shadow_strength);
#endif
  color = albedo.rgb * (v_ambient + v_sun * shadow);
#ifdef SPECULAR_VERTEX
  color += v_spec * shadow;
#endif
#ifdef SPECULAR
  vec3 n = normalize(v_normal);
  vec3 h = normalize(normalize(u_camera_pos - v_world) - u_light_dir);
  color += u_light_color * (pow(max(dot(n, h), 0.0), mix(8.0, 96.0, u_gloss)) * u_gloss * shadow * max(dot(n, -u_light_dir), 0.0));
#endif
#endif
#endif
#ifdef FOG_MODE
#if FOG_MODE == 0
  float f = clamp(v_fog, 0.0, 1.0);
#elif FOG_MODE == 1
  float f = exp(-u_fog.w * max(v_fog, 0.0));
#else
  float f = exp(-(u_fog.w * v_fog) * (u_fog.w * v_fog));
#endif
  color = mix(u_fog_color, color, f);
#endif
  o_color = vec4(color, albedo.a);
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_light_view_proj;
void main() {
  gl_Position = u_light_view_proj * mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_position, 1.0);
}
)";

const char* const kDepthFragment = R"(
void main() {}
)";

// The sky: a dome around the camera at the far plane, drawn where geometry left the screen
// empty. Its colour (gradient, sun glow, haze) and its clouds, soft and large, are worked out
// per vertex, so its fragments only pass the colour on: the sky is a third of every outdoor
// frame, and the pixels it spares pay for the textured scenery. PANORAMA draws the material's
// own picture instead of the gradient and clouds.
const char* const kSkyVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_view_proj;   // projection x the view's rotation only
uniform float u_turn;       // the sky's rotation in turns
uniform float u_exposure;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir;     // towards the sun
uniform vec3 u_sun_color;
uniform vec4 u_fog;         // as in the lit shader; the horizon melts into fog
uniform vec3 u_fog_color;
uniform sampler2D u_texture;  // the clouds (PANORAMA: the picture, read per pixel)
out vec3 v_color;
out vec2 v_uv;
void main() {
  vec3 dir = normalize(a_position);
  float t = dir.y;
  vec3 color = t >= 0.0 ? mix(u_horizon, u_zenith, sqrt(t)) : mix(u_horizon, u_ground, min(-t * 5.0, 1.0));
  float sun = max(dot(dir, u_sun_dir), 0.0);
  color += u_sun_color * (pow(sun, 24.0) * 0.3 + pow(sun, 256.0) * 1.2);
  float clouds = 0.8;  // how much of the clouds shows (haze hides them near the horizon)
  if (u_fog.x >= 0.0) {
    float haze = (1.0 - smoothstep(0.0, 0.18, abs(t))) * 0.85;
    color = mix(color, u_fog_color, haze);
    clouds *= 1.0 - haze;
  }
  v_uv = vec2(a_uv.x + u_turn, a_uv.y);
#ifdef PANORAMA
  v_color = vec3(u_exposure);
#else
  color = mix(color, vec3(1.0), textureLod(u_texture, v_uv, 3.0).r * clouds);
  v_color = color * u_exposure;
#endif
  gl_Position = (u_view_proj * vec4(a_position, 1.0)).xyww;
}
)";

const char* const kSkyFragment = R"(
in vec3 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;   // the panorama
layout(location = 0) out vec4 o_color;
void main() {
#ifdef PANORAMA
  o_color = vec4(texture(u_texture, v_uv).rgb * v_color, 1.0);
#else
  o_color = vec4(v_color, 1.0);
#endif
}
)";

// Billboards: four corners from the vertex id, one instance per particle.
const char* const kParticleVertex = R"(
layout(location = 0) in vec4 i_position_size;
layout(location = 1) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  v_uv = corner;
  v_color = i_color;
  vec3 p = i_position_size.xyz + (u_right * corner.x + u_up * corner.y) * (i_position_size.w * 0.5);
  gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform float u_softness;
uniform int u_additive;
layout(location = 0) out vec4 o_color;
void main() {
  float d = length(v_uv);
  if (d >= 1.0) discard;
  float a = pow(1.0 - d, u_softness);
  o_color = u_additive == 1 ? v_color * a : vec4(v_color.rgb, v_color.a * a);
}
)";

// The 3D view, drawn at the render scale, stretched over the output by one triangle.
const char* const kPresentVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kPresentFragment = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(texture(u_texture, v_uv).rgb, 1.0); }
)";

// The edge pass of High quality, over the finished 3D view at full size: where the luma of a
// pixel and its four neighbours differs enough to be an edge, the pixel is blended towards the
// pair across the edge, by how far it stands out from them. Five reads, no filtering.
const char* const kSmoothFragment = R"(
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(u_texture, 0) - 1;
  vec3 m = texelFetch(u_texture, p, 0).rgb;
  vec3 n = texelFetch(u_texture, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb;
  vec3 s = texelFetch(u_texture, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
  vec3 e = texelFetch(u_texture, ivec2(min(p.x + 1, last.x), p.y), 0).rgb;
  vec3 w = texelFetch(u_texture, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
  float lm = Luma(m), ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
  float lo = min(lm, min(min(ln, ls), min(le, lw)));
  float hi = max(lm, max(max(ln, ls), max(le, lw)));
  float range = hi - lo;
  // A horizontal edge has its contrast up and down: blend with the pixels above and below.
  bool horizontal = abs(ln + ls - 2.0 * lm) >= abs(le + lw - 2.0 * lm);
  vec3 across = horizontal ? (n + s) * 0.5 : (e + w) * 0.5;
  float stand_out = clamp(abs((ln + ls + le + lw) * 0.25 - lm) / max(range, 1e-4), 0.0, 1.0);
  float amount = range < max(0.05, hi * 0.125) ? 0.0 : smoothstep(0.0, 1.0, stand_out) * 0.75;
  o_color = vec4(mix(m, across, amount), 1.0);
}
)";

// The opaque parts of the UI, laid into the depth buffer at the near plane before a 3D view is
// drawn, so that no pixel of the view is shaded where the UI will cover it.
const char* const kUiDepthVertex = R"(
layout(location = 0) in vec2 a_position;
uniform vec2 u_screen;
void main() { gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, -1.0, 1.0); }
)";

// UI quads in window pixels. Mode 0: tinted texture; 1: text (coverage in the red channel of the
// glyph atlas); 2: rounded rectangle drawn from its distance field (panels and buttons without
// a picture), with `v_rect` holding the size and corner radius; 3: the outline of one.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_rect;   // mode 2: local position xy, half size zw
layout(location = 4) in vec2 a_extra;  // mode, corner radius
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_rect;
out vec2 v_extra;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_rect = a_rect;
  v_extra = a_extra;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_rect;
in vec2 v_extra;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
// Built once per kind of command (UI_SOLID, UI_TEXTURED, UI_TEXT, UI_SHAPE), so a plain panel
// reads no texture and a picture computes no distances.
void main() {
#if defined(UI_SOLID)
  o_color = v_color;
#elif defined(UI_TEXTURED)
  o_color = texture(u_texture, v_uv) * v_color;
#elif defined(UI_TEXT)
  o_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).r);
#else
  vec2 q = abs(v_rect.xy) - v_rect.zw + v_extra.y;
  float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_extra.y;
  // mode 2 fills the shape, mode 3 draws a 3 pixel ring just inside its edge
  float a = v_extra.x < 2.5 ? clamp(0.5 - dist, 0.0, 1.0) : clamp(2.0 - abs(dist + 1.5), 0.0, 1.0);
  o_color = vec4(v_color.rgb, v_color.a * a);
#endif
}
)";

}  // namespace md::gl
