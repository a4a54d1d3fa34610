#version 330 core
// Instances from stream 1: rows (m00, m01), (m10, m11), (m20, m21) of the transform and a colour.
uniform vec4 vc[4];
// -1 for top-down targets (the top of the picture is row 0), 1 for the window's bottom-up framebuffer.
uniform float yDirection;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 9) in float opacity;
layout(location = 2) in vec2 row0;
layout(location = 3) in vec2 row1;
layout(location = 4) in vec2 row2;
layout(location = 10) in vec4 instanceColour;
out vec2 uv;
out vec4 colour;

void main() {
    vec4 p = vec4(position.x * row0 + position.y * row1 + row2, 0.0, 1.0);
    vec4 clip = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
    gl_Position = vec4(clip.x, yDirection * clip.y, clip.z, clip.w);
    uv = texCoord;
    colour = vec4(instanceColour.rgb, instanceColour.a * opacity);
}
