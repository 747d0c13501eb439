#version 120
uniform mat4 uWorld;
uniform mat4 uTexViewProj;
varying vec4 shadowUV;
varying vec2 uv;

void main()
{
    gl_Position = ftransform();
    shadowUV = uTexViewProj * (uWorld * gl_Vertex);
    uv = gl_MultiTexCoord0.xy;
}
