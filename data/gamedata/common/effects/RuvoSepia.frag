#version 120
uniform sampler2D sceneTex;
varying vec2 uv;

// Old-photograph tone for flashbacks and dream scenes.
void main()
{
    vec3 colour = texture2D(sceneTex, uv).rgb;
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey * vec3(1.07, 0.74, 0.43), 1.0);
}
