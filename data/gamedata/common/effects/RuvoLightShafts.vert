#version 120
uniform mat4 uWorld;
uniform mat4 uTexViewProj;
varying vec4 lightUV;
varying vec3 worldPosition;

void main()
{
    vec4 world = uWorld * gl_Vertex;
    worldPosition = world.xyz;
    lightUV = uTexViewProj * world;
    gl_Position = ftransform();
}
