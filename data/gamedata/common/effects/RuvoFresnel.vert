#version 120
uniform float noiseScale;
uniform vec3 eyePosition;
uniform float fresnelBias;
uniform float fresnelScale;
uniform float fresnelPower;
varying vec4 projCoord;
varying vec2 noiseCoord;
varying float fresnel;

void main()
{
    gl_Position = ftransform();
    projCoord = vec4(0.5 * (gl_Position.x + gl_Position.w), 0.5 * (gl_Position.w - gl_Position.y), 0.0, gl_Position.w);
    noiseCoord = gl_MultiTexCoord0.xy * noiseScale;
    // How much of the mirror image shows: more at grazing angles.
    vec3 toEye = normalize(gl_Vertex.xyz - eyePosition);
    fresnel = clamp(fresnelBias + fresnelScale * pow(1.0 + dot(toEye, normalize(gl_Normal)), fresnelPower), 0.0, 1.0);
}
