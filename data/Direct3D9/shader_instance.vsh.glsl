#version 330 core
// Instances from constants: instance i has its transform columns in c(4+2i) and c(5+2i) and its
// colour in c(164+i); the template copy's fifth value is i.
uniform vec4 vc[244];
// -1 for top-down targets (the top of the picture is row 0), 1 for the window's bottom-up framebuffer.
uniform float yDirection;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 9) in float instance;
out vec2 uv;
out vec4 colour;

void main() {
    int i = int(instance + 0.5);
    vec3 local = vec3(position, 1.0);
    vec4 p = vec4(dot(vc[4 + 2 * i].xyz, local), dot(vc[5 + 2 * i].xyz, local), 0.0, 1.0);
    vec4 clip = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
    gl_Position = vec4(clip.x, yDirection * clip.y, clip.z, clip.w);
    uv = texCoord;
    colour = vc[164 + i];
}
