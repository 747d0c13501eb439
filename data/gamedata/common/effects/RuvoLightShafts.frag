#version 120
uniform sampler2D uDepthMap;
uniform sampler2D uLightTexture;
uniform vec3 uLightPosition;
uniform float uLightFarClipDistance;
uniform float uLightNearClipDistance;
varying vec4 lightUV;
varying vec3 worldPosition;

// One slice of the beam: lit where nothing nearer to the light covers this point, shaped by
// the light texture and fading with distance. The slices add up.
void main()
{
    if (lightUV.w <= 0.0)
        discard;
    vec2 uv = lightUV.xy / lightUV.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        discard;
    float distance = (length(worldPosition - uLightPosition) - uLightNearClipDistance) /
                     (uLightFarClipDistance - uLightNearClipDistance);
    if (distance > texture2D(uDepthMap, uv).r + 0.01)
        discard;
    vec3 light = texture2D(uLightTexture, uv).rgb;
    gl_FragColor = vec4(light * 0.12 * (1.0 - 0.5 * clamp(distance, 0.0, 1.0)), 1.0);
}
