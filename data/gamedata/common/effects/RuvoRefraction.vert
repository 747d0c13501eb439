#version 120
uniform float noiseScale;
varying vec4 projCoord;
varying vec2 noiseCoord;

void main()
{
    gl_Position = ftransform();
    // Clip space to the render textures' space (their rows run top down).
    projCoord = vec4(0.5 * (gl_Position.x + gl_Position.w), 0.5 * (gl_Position.w - gl_Position.y), 0.0, gl_Position.w);
    noiseCoord = gl_MultiTexCoord0.xy * noiseScale;
}
