#version 330 core
// Colour from stage 0, alpha from the grey mask on stage 1 (its first byte, blue).
uniform sampler2D s0;
uniform sampler2D s1;
in vec2 uv;
in vec4 colour;
out vec4 fragColour;

void main() {
    fragColour = vec4(texture(s0, uv).rgb * colour.rgb, texture(s1, uv).b * colour.a);
}
