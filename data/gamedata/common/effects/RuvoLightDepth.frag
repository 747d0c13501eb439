#version 120
uniform vec3 uLightPosition;
uniform float uLightFarClipDistance;
uniform float uLightNearClipDistance;
varying vec3 worldPosition;

// Distance from the light, 0 at its near and 1 at its far distance.
void main()
{
    float d = (length(worldPosition - uLightPosition) - uLightNearClipDistance) /
              (uLightFarClipDistance - uLightNearClipDistance);
    d = clamp(d, 0.0, 1.0);
    gl_FragColor = vec4(d, d, d, 1.0);
}
