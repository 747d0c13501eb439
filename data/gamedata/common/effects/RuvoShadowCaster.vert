#version 120
uniform mat4 uWorldViewProj;
// x minimum, y maximum, z range, w 1/range of the light camera's depth
uniform vec4 uDepthRange;
varying float depth;

void main()
{
    gl_Position = uWorldViewProj * gl_Vertex;
    depth = (gl_Position.z - uDepthRange.x) * uDepthRange.w;
}
