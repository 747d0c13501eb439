#!/bin/sh
# The altar table's scene, seen from straight above (altar.layout.xml, whose camera these
# pictures assume): three flat discs with a
# tooth each so their turns show, the mirror cylinder in the middle (side, then top), the
# square click objects of the ten buttons, as OGRE mesh XML (OgreXMLConverter makes the .mesh
# files); and its pictures: the stone backdrop with the table, the button frame sheet (16
# frames of 32 x 32 in 36 x 36 cells: 0-6 lighting up, 7-10 going grey, 10-15 turning blue)
# and the cylinder's mirror.
#   make_altar.sh <mesh xml folder> <picture folder>
set -e
xml="$1"
pic="$2"
mkdir -p "$xml" "$pic"

# disc NAME RADIUS MATERIAL: a 24-sided fan facing up, the first corner pushed out as a tooth.
disc() {
    awk -v name="$1" -v r="$2" -v mat="$3" 'BEGIN {
        n = 24; pi = 3.14159265358979
        printf "<mesh><submeshes><submesh material=\"%s\" usesharedvertices=\"false\" use32bitindexes=\"false\" operationtype=\"triangle_list\">\n", mat
        printf "<faces count=\"%d\">\n", n
        for (i = 0; i < n; i++) printf "<face v1=\"0\" v2=\"%d\" v3=\"%d\"/>\n", (i + 1) % n + 1, i + 1
        printf "</faces><geometry vertexcount=\"%d\"><vertexbuffer positions=\"true\" normals=\"true\" texture_coords=\"1\" texture_coord_dimensions_0=\"2\">\n", n + 1
        printf "<vertex><position x=\"0\" y=\"0\" z=\"0\"/><normal x=\"0\" y=\"1\" z=\"0\"/><texcoord u=\"0.5\" v=\"0.5\"/></vertex>\n"
        for (i = 0; i < n; i++) {
            a = 2 * pi * i / n; rr = (i == 0) ? r * 1.18 : r
            printf "<vertex><position x=\"%.4f\" y=\"0\" z=\"%.4f\"/><normal x=\"0\" y=\"1\" z=\"0\"/><texcoord u=\"%.4f\" v=\"%.4f\"/></vertex>\n", rr * cos(a), rr * sin(a), 0.5 + 0.5 * cos(a), 0.5 + 0.5 * sin(a)
        }
        printf "</vertexbuffer></geometry></submesh></submeshes></mesh>\n"
    }' > "$xml/$1.mesh.xml"
}
disc altar_disc_outer 150 scheibe_aus
disc altar_disc_middle 100 scheibe_aus
disc altar_disc_inner 60 scheibe_aus

# The cylinder: radius 25, 30 high; submesh 0 its side (the mirror), submesh 1 its top.
awk 'BEGIN {
    n = 16; pi = 3.14159265358979; r = 25; h = 30
    printf "<mesh><submeshes>\n"
    printf "<submesh material=\"altar_mirror\" usesharedvertices=\"false\" use32bitindexes=\"false\" operationtype=\"triangle_list\">\n"
    printf "<faces count=\"%d\">\n", 2 * n
    for (i = 0; i < n; i++) {
        a = 2 * i; b = 2 * ((i + 1) % (n + 1)); b = 2 * (i + 1)
        printf "<face v1=\"%d\" v2=\"%d\" v3=\"%d\"/><face v1=\"%d\" v2=\"%d\" v3=\"%d\"/>\n", a, a + 1, b + 1, a, b + 1, b
    }
    printf "</faces><geometry vertexcount=\"%d\"><vertexbuffer positions=\"true\" normals=\"true\" texture_coords=\"1\" texture_coord_dimensions_0=\"2\">\n", 2 * (n + 1)
    for (i = 0; i <= n; i++) {
        a = 2 * pi * i / n
        printf "<vertex><position x=\"%.4f\" y=\"0\" z=\"%.4f\"/><normal x=\"%.4f\" y=\"0\" z=\"%.4f\"/><texcoord u=\"%.4f\" v=\"1\"/></vertex>\n", r * cos(a), r * sin(a), cos(a), sin(a), i / n
        printf "<vertex><position x=\"%.4f\" y=\"%d\" z=\"%.4f\"/><normal x=\"%.4f\" y=\"0\" z=\"%.4f\"/><texcoord u=\"%.4f\" v=\"0\"/></vertex>\n", r * cos(a), h, r * sin(a), cos(a), sin(a), i / n
    }
    printf "</vertexbuffer></geometry></submesh>\n"
    printf "<submesh material=\"Altar_zylinder_top\" usesharedvertices=\"false\" use32bitindexes=\"false\" operationtype=\"triangle_list\">\n"
    printf "<faces count=\"%d\">\n", n
    for (i = 0; i < n; i++) printf "<face v1=\"0\" v2=\"%d\" v3=\"%d\"/>\n", (i + 1) % n + 1, i + 1
    printf "</faces><geometry vertexcount=\"%d\"><vertexbuffer positions=\"true\" normals=\"true\" texture_coords=\"1\" texture_coord_dimensions_0=\"2\">\n", n + 1
    printf "<vertex><position x=\"0\" y=\"%d\" z=\"0\"/><normal x=\"0\" y=\"1\" z=\"0\"/><texcoord u=\"0.5\" v=\"0.5\"/></vertex>\n", h
    for (i = 0; i < n; i++) {
        a = 2 * pi * i / n
        printf "<vertex><position x=\"%.4f\" y=\"%d\" z=\"%.4f\"/><normal x=\"0\" y=\"1\" z=\"0\"/><texcoord u=\"%.4f\" v=\"%.4f\"/></vertex>\n", r * cos(a), h, r * sin(a), 0.5 + 0.5 * cos(a), 0.5 + 0.5 * sin(a)
    }
    printf "</vertexbuffer></geometry></submesh>\n</submeshes></mesh>\n"
}' > "$xml/altar_cylinder.mesh.xml"

# A button's click object: a 36 x 36 square facing up.
cat > "$xml/altar_click.mesh.xml" <<'MESH'
<mesh><submeshes><submesh material="altar_click" usesharedvertices="false" use32bitindexes="false" operationtype="triangle_list">
<faces count="2"><face v1="0" v2="2" v3="1"/><face v1="0" v2="3" v3="2"/></faces>
<geometry vertexcount="4"><vertexbuffer positions="true" normals="true">
<vertex><position x="-18" y="0" z="-18"/><normal x="0" y="1" z="0"/></vertex>
<vertex><position x="18" y="0" z="-18"/><normal x="0" y="1" z="0"/></vertex>
<vertex><position x="18" y="0" z="18"/><normal x="0" y="1" z="0"/></vertex>
<vertex><position x="-18" y="0" z="18"/><normal x="0" y="1" z="0"/></vertex>
</vertexbuffer></geometry></submesh></submeshes></mesh>
MESH

# The backdrop as the layout's camera sees it: 0.5 scene units of the table a pixel, the
# table's centre at pixel (512, 384). The table's top (radius 345 px) lies under the discs
# (the outer one 301 px, its tooth 355 px); the buttons' wells under the click squares (73 px
# wide), whose centres (x = -+190, z = -120..120 step 60, 8 over the table) show at x 127 and
# 897, y 141 to 627 in steps of 121.5 (the patches of altar.rvd sit there).
convert -size 1024x768 gradient:'#3c3a36'-'#24221f' \
        -fill '#4e4030' -draw 'circle 512,384 512,39' \
        -fill '#2a2118' -draw 'rectangle 87,97 167,671' -draw 'rectangle 857,97 937,671' \
        -depth 8 "$pic/altar_bg.png"
frames=""
i=0
for colour in '#303030' '#3c3a30' '#504a30' '#6a6030' '#8a7a30' '#b09a30' '#e0c040' \
              '#c0a848' '#a09458' '#807e68' '#606878' '#506c90' '#4070a8' '#3078c0' '#2080d8' '#1090ff'; do
    x=$(( (i % 4) * 36 + 2 )) y=$(( (i / 4) * 36 + 2 ))
    frames="$frames -fill '$colour' -draw 'roundrectangle $x,$y $((x + 31)),$((y + 31)) 6,6'"
    i=$((i + 1))
done
eval convert -size 144x144 xc:none $frames -depth 8 "$pic/altar_button.png"
convert -size 64x64 radial-gradient:'#fff0a0'-none -depth 8 "$pic/altar_button_glow.png"
convert -size 128x64 gradient:'#e0e8f0'-'#506070' -depth 8 "$pic/altar_mirror.png"
