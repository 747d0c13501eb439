#version 120
varying float depth;

// The caster's normalised depth as seen from the shadow light (float texture, red channel).
void main()
{
    gl_FragColor = vec4(depth, depth, depth, 1.0);
}
