#version 120
uniform sampler2D uShadowMap;
uniform vec4 uShadowDepthRange;
uniform float uShadowBias;
uniform float uShadowFactor;
varying vec4 shadowUV;

// White where the shadow light reaches, uShadowFactor where a caster is nearer to it; the
// pass multiplies what lies behind.
void main()
{
    vec4 p = shadowUV / shadowUV.w;
    float depth = (shadowUV.z - uShadowDepthRange.x) * uShadowDepthRange.w;
    float nearest = texture2D(uShadowMap, p.xy).r;
    float lit = depth - uShadowBias > nearest ? uShadowFactor : 1.0;
    gl_FragColor = vec4(lit, lit, lit, 1.0);
}
