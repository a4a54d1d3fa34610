#version 330 core
// The texture on stage 0 times the vertex colour.
uniform sampler2D s0;
in vec2 uv;
in vec4 colour;
out vec4 fragColour;

void main() {
    fragColour = texture(s0, uv) * colour;
}
