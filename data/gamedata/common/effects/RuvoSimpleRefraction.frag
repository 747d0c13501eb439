#version 120
uniform sampler2D noiseMap;
uniform sampler2D refractMap;
uniform float distortionRange;
uniform vec4 tintColour;
uniform vec4 specColour;
varying vec4 projCoord;
varying vec2 noiseCoord;

// What lies behind the surface, shifted by the ripples, tinted, with glints on the crests.
void main()
{
    vec3 ripple = texture2D(noiseMap, noiseCoord).rgb * 2.0 - 1.0;
    vec2 uv = projCoord.xy / projCoord.w + ripple.xy * distortionRange;
    vec3 behind = texture2D(refractMap, uv).rgb;
    vec3 colour = mix(behind, behind * tintColour.rgb, tintColour.a);
    float glint = pow(clamp(ripple.z, 0.0, 1.0), 16.0) * specColour.a;
    gl_FragColor = vec4(colour + specColour.rgb * glint * 0.25, 1.0);
}
