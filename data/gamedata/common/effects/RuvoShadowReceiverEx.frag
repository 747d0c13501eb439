#version 120
uniform sampler2D uShadowMap;
uniform sampler2D uDiffuseMap;
uniform vec4 uShadowDepthRange;
uniform float uShadowBias;
uniform float uShadowFactor;
varying vec4 shadowUV;
varying vec2 uv;

// The receiver's own texture, darkened where a caster is nearer to the shadow light.
void main()
{
    vec4 p = shadowUV / shadowUV.w;
    float depth = (shadowUV.z - uShadowDepthRange.x) * uShadowDepthRange.w;
    float nearest = texture2D(uShadowMap, p.xy).r;
    float lit = depth - uShadowBias > nearest ? uShadowFactor : 1.0;
    vec4 colour = texture2D(uDiffuseMap, uv);
    gl_FragColor = vec4(colour.rgb * lit, colour.a);
}
