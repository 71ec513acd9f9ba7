#version 330 core
precision highp float;
// The sky dome: the sky texture (zenith at its top, horizon at its bottom) wrapped around the
// view direction, faded into the fog colour at the horizon so far ground meets it without a
// seam, and a glow around the sun. One texture read: the dome covers half the screen.
in vec3 vDirection;

uniform vec4 uColour;      // tint
uniform sampler2D uMainTex;
uniform vec3 uFogColour;   // horizon
uniform int uLightCount;
uniform vec3 uLightDir[8];

out vec4 fragColour;

void main() {
    vec3 d = normalize(vDirection);
    float up = clamp(d.y, 0.0, 1.0);
    vec2 uv = vec2(atan(d.x, d.z) * 0.15915494 + 0.5, sqrt(up));
    vec3 colour = texture(uMainTex, uv).rgb * uColour.rgb;
    colour = mix(uFogColour, colour, smoothstep(0.0, 0.12, up));
    if (uLightCount > 0) {
        float toSun = max(dot(d, -normalize(uLightDir[0])), 0.0);
        colour += vec3(1.0, 0.9, 0.7) * (pow(toSun, 48.0) * 0.5);
    }
    fragColour = vec4(colour, 1.0);
}
