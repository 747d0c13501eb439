#version 120
uniform mat4 uWorld;
varying vec3 worldPosition;

void main()
{
    worldPosition = (uWorld * gl_Vertex).xyz;
    gl_Position = ftransform();
}
