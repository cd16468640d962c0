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

// Instances carry their model matrix (locations 3-6) and a tint (7).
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
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadow;
void main() {
  mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
  vec4 w = m * vec4(a_position, 1.0);
  v_normal = normalize(transpose(inverse(mat3(m))) * a_normal);
  v_world = w.xyz;
  v_uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
  v_color = i_color;
  v_shadow = u_light_view_proj * vec4(w.xyz + v_normal * u_normal_offset, 1.0);
  gl_Position = u_view_proj * w;
}
)";

const char* const kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadow;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
uniform int u_shadow_taps;        // 0: no shadows, 1 or 4 filtered lookups
uniform float u_shadow_texel;
uniform float u_shadow_strength;
uniform vec4 u_color;
uniform int u_unlit;
uniform vec3 u_light_dir;          // the way the light travels
uniform vec3 u_light_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_camera_pos;
uniform float u_gloss;
uniform float u_emission;
uniform vec4 u_fog;                // mode (-1 off, 0 linear, 1 exp, 2 exp2), start, end, density
uniform vec3 u_fog_color;
layout(location = 0) out vec4 o_color;

float ShadowAt(vec3 p) {
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  if (u_shadow_taps == 1) return texture(u_shadow_map, p);
  float d = u_shadow_texel * 0.75;
  return 0.25 * (texture(u_shadow_map, p + vec3(-d, -d, 0.0)) + texture(u_shadow_map, p + vec3(d, -d, 0.0)) +
                 texture(u_shadow_map, p + vec3(-d, d, 0.0)) + texture(u_shadow_map, p + vec3(d, d, 0.0)));
}

void main() {
  vec4 albedo = texture(u_texture, v_uv) * u_color * v_color;
  vec3 color = albedo.rgb;
  if (u_unlit == 0) {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -u_light_dir;
    float ndl = max(dot(n, l), 0.0);
    float shadow = 1.0;
    if (u_shadow_taps > 0 && ndl > 0.0) {
      vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
      shadow = mix(1.0, ShadowAt(p), u_shadow_strength);
    }
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    vec3 v = normalize(u_camera_pos - v_world);
    vec3 h = normalize(l + v);
    float spec = u_gloss > 0.0 ? pow(max(dot(n, h), 0.0), mix(8.0, 96.0, u_gloss)) * u_gloss : 0.0;
    color = albedo.rgb * (ambient + u_light_color * ndl * shadow) + u_light_color * spec * shadow * ndl +
            albedo.rgb * u_emission;
  }
  if (u_fog.x >= 0.0) {
    float dist = length(u_camera_pos - v_world);
    float f;
    if (u_fog.x < 0.5) f = clamp((u_fog.z - dist) / max(u_fog.z - u_fog.y, 0.001), 0.0, 1.0);
    else if (u_fog.x < 1.5) f = exp(-u_fog.w * dist);
    else f = exp(-(u_fog.w * dist) * (u_fog.w * dist));
    color = mix(u_fog_color, color, f);
  }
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

// A triangle covering the screen at the far plane; the sky fills what geometry left empty.
const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inv_view_proj;  // of the rotation-only view
uniform float u_rotation;      // radians
uniform float u_exposure;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir;        // towards the sun
uniform vec3 u_sun_color;
uniform int u_textured;
uniform sampler2D u_texture;
uniform vec4 u_fog;            // as in the lit shader; the horizon melts into fog
uniform vec3 u_fog_color;
layout(location = 0) out vec4 o_color;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
  vec4 far = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w);
  float c = cos(u_rotation), s = sin(u_rotation);
  vec3 r = vec3(c * dir.x + s * dir.z, dir.y, -s * dir.x + c * dir.z);
  vec3 color;
  if (u_textured == 1) {
    vec2 uv = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, 0.5 - asin(clamp(r.y, -1.0, 1.0)) / 3.1415927);
    color = texture(u_texture, uv).rgb;
  } else {
    float t = r.y;
    color = t >= 0.0 ? mix(u_horizon, u_zenith, pow(t, 0.55)) : mix(u_horizon, u_ground, min(-t * 5.0, 1.0));
    if (t > 0.02) {
      vec2 q = r.xz / (t + 0.12) * 1.6;
      float cloud = Noise(q) * 0.6 + Noise(q * 2.7 + 3.1) * 0.4;
      cloud = smoothstep(0.55, 0.85, cloud) * smoothstep(0.02, 0.25, t);
      color = mix(color, vec3(1.0), cloud * 0.8);
    }
    float sun = max(dot(dir, u_sun_dir), 0.0);
    color += u_sun_color * (pow(sun, 900.0) * 4.0 + pow(sun, 24.0) * 0.25);
  }
  color *= u_exposure;
  if (u_fog.x >= 0.0) color = mix(color, u_fog_color, (1.0 - smoothstep(0.0, 0.18, abs(dir.y))) * 0.85);
  o_color = vec4(color, 1.0);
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
void main() {
  if (v_extra.x < 0.5) {
    o_color = texture(u_texture, v_uv) * v_color;
  } else if (v_extra.x < 1.5) {
    o_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).r);
  } else {
    vec2 q = abs(v_rect.xy) - v_rect.zw + v_extra.y;
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_extra.y;
    // mode 2 fills the shape, mode 3 draws a 3 pixel ring just inside its edge
    float a = v_extra.x < 2.5 ? clamp(0.5 - dist, 0.0, 1.0) : clamp(2.0 - abs(dist + 1.5), 0.0, 1.0);
    o_color = vec4(v_color.rgb, v_color.a * a);
  }
}
)";

}  // namespace md::gl
