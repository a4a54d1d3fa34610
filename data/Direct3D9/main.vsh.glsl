#version 330 core
// Ordinary quads: the projection rows in c0-c3, the tint in c4, the vertex's opacity in its fifth value.
uniform vec4 vc[5];
// -1 for top-down targets (the top of the picture is row 0), 1 for the window's bottom-up framebuffer.
uniform float yDirection;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 9) in float opacity;
out vec2 uv;
out vec4 colour;

void main() {
    vec4 p = vec4(position, 0.0, 1.0);
    vec4 clip = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
    gl_Position = vec4(clip.x, yDirection * clip.y, clip.z, clip.w);
    uv = texCoord;
    colour = vec4(vc[4].rgb, vc[4].a * opacity);
}
