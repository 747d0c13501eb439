#!/bin/sh
# The map games' pictures and the travel map's icon.
#   make_maps.sh <mesh xml folder> <minigame picture folder> <scene folder>
# Minigame pictures (map_*.png): the world map (1024 x 768) with the inn at (0.2, 0.6), the hall
# at (0.4..0.6, 0.15..0.4) and the airship's mast at (0.8, 0.7) and the painting studio at (0.625, 0.72) as fractions of the picture;
# the highlight sheet (512 x 512, four 256 x 256 glows: inn, hall, mast, studio) and the trail's
# mark (16 x 16). Scene pictures: the travel scene's backdrop (a sea chart, 1024 x 768, seen
# by travel.layout.xml's camera at 0.5 scene units a pixel, centre (512, 384) at the origin)
# and the small map hung on the room's back wall. The icon: a diamond on two bones, "root" and
# "Bone01"; its animation "fly" (8 s) carries Bone01 400 units right and 200 up the chart.
set -e
xml="$1"
pic="$2"
scenes="$3"
mkdir -p "$xml" "$pic" "$scenes"

convert -size 1024x768 xc:'#d8c89a' \
        -fill '#9cb87a' -draw 'ellipse 300 420 260 230 0 360' -draw 'ellipse 760 500 230 200 0 360' \
        -fill '#7d9fc0' -draw 'rectangle 0 700 1024 768' -draw 'ellipse 560 740 120 60 0 360' \
        -stroke '#8a6a40' -strokewidth 4 -fill none -draw 'path "M 205 460 Q 350 300 512 210 T 820 530"' \
        -stroke none -fill '#8a4a2a' -draw 'rectangle 180 430 230 490' -draw 'polygon 170,432 205,400 240,432' \
        -fill '#6a6a70' -draw 'rectangle 430 140 590 300' -draw 'rectangle 445 110 475 140' -draw 'rectangle 545 110 575 140' \
        -fill '#5a4030' -draw 'rectangle 815 470 825 560' -fill '#c0c0c8' -draw 'ellipse 820 470 40 14 0 360' \
        -fill '#7a4a8a' -draw 'rectangle 615 540 665 590' -draw 'polygon 605,542 640,510 675,542' \
        -depth 8 "$pic/map_world.png"
convert -size 256x256 xc:none -fill '#ffe080a0' -draw 'circle 128,128 128,12' /tmp/map_glow_inn.$$.png
convert -size 256x256 xc:none -fill '#80e0ffa0' -draw 'roundrectangle 12,12 244,244 28,28' /tmp/map_glow_hall.$$.png
convert -size 256x256 xc:none -fill '#ff9060a0' -draw 'circle 128,128 128,20' /tmp/map_glow_mast.$$.png
convert -size 256x256 xc:none -fill '#d090ffa0' -draw 'circle 128,128 128,20' /tmp/map_glow_studio.$$.png
convert \( /tmp/map_glow_inn.$$.png /tmp/map_glow_hall.$$.png +append \) \
        \( /tmp/map_glow_mast.$$.png /tmp/map_glow_studio.$$.png +append \) -append -depth 8 "$pic/map_parts.png"
convert -size 16x16 xc:none -fill '#b02010e0' -draw 'circle 8,8 8,2' -depth 8 "$pic/map_trail.png"

convert -size 1024x768 gradient:'#6a90b8'-'#3d6690' \
        -fill '#b8a878' -draw 'ellipse 150 600 160 130 0 360' -draw 'ellipse 880 190 190 150 0 360' \
        -draw 'ellipse 520 380 90 60 0 360' \
        -stroke '#e8e0c8' -strokewidth 2 -fill none -draw 'line 0 384 1024 384' -draw 'line 512 0 512 768' \
        -depth 8 "$scenes/travel_bg.png"
convert "$pic/map_world.png" -resize 68x46! -bordercolor '#4a3020' -border 2 -depth 8 "$scenes/maps_room_map.png"

# The icon: a flat diamond facing up, every vertex on Bone01.
cat > "$xml/luftschiff_icon.mesh.xml" <<'MESH'
<mesh><submeshes><submesh material="map_airship" usesharedvertices="false" use32bitindexes="false" operationtype="triangle_list">
<faces count="2"><face v1="0" v2="2" v3="1"/><face v1="0" v2="3" v3="2"/></faces>
<geometry vertexcount="4"><vertexbuffer positions="true" normals="true">
<vertex><position x="-14" y="0" z="0"/><normal x="0" y="1" z="0"/></vertex>
<vertex><position x="0" y="0" z="-9"/><normal x="0" y="1" z="0"/></vertex>
<vertex><position x="14" y="0" z="0"/><normal x="0" y="1" z="0"/></vertex>
<vertex><position x="0" y="0" z="9"/><normal x="0" y="1" z="0"/></vertex>
</vertexbuffer></geometry>
<boneassignments>
<vertexboneassignment vertexindex="0" boneindex="1" weight="1"/><vertexboneassignment vertexindex="1" boneindex="1" weight="1"/>
<vertexboneassignment vertexindex="2" boneindex="1" weight="1"/><vertexboneassignment vertexindex="3" boneindex="1" weight="1"/>
</boneassignments></submesh></submeshes><skeletonlink name="luftschiff_icon.skeleton"/></mesh>
MESH
awk 'BEGIN {
    printf "<skeleton><bones>\n"
    printf "<bone id=\"0\" name=\"root\"><position x=\"0\" y=\"0\" z=\"0\"/><rotation angle=\"0\"><axis x=\"1\" y=\"0\" z=\"0\"/></rotation></bone>\n"
    printf "<bone id=\"1\" name=\"Bone01\"><position x=\"0\" y=\"0\" z=\"0\"/><rotation angle=\"0\"><axis x=\"1\" y=\"0\" z=\"0\"/></rotation></bone>\n"
    printf "</bones><bonehierarchy><boneparent bone=\"Bone01\" parent=\"root\"/></bonehierarchy>\n"
    printf "<animations><animation name=\"fly\" length=\"8\"><tracks><track bone=\"Bone01\"><keyframes>\n"
    for (k = 0; k <= 16; k++) {
        t = k / 16
        printf "<keyframe time=\"%g\"><translate x=\"%.3f\" y=\"0\" z=\"%.3f\"/><rotate angle=\"0\"><axis x=\"0\" y=\"1\" z=\"0\"/></rotate></keyframe>\n", 8 * t, 400 * t, -200 * t + 60 * sin(3.14159265 * t)
    }
    printf "</keyframes></track></tracks></animation></animations></skeleton>\n"
}' > "$xml/luftschiff_icon.skeleton.xml"

# The room's click square over the small map on its back wall (x -90..10, y 120..190, facing the room).
cat > "$xml/maps_room_click.mesh.xml" <<'MESH'
<mesh><submeshes><submesh material="maps_click" usesharedvertices="false" use32bitindexes="false" operationtype="triangle_list">
<faces count="2"><face v1="0" v2="1" v3="2"/><face v1="0" v2="2" v3="3"/></faces>
<geometry vertexcount="4"><vertexbuffer positions="true" normals="true">
<vertex><position x="-50" y="-35" z="0"/><normal x="0" y="0" z="1"/></vertex>
<vertex><position x="50" y="-35" z="0"/><normal x="0" y="0" z="1"/></vertex>
<vertex><position x="50" y="35" z="0"/><normal x="0" y="0" z="1"/></vertex>
<vertex><position x="-50" y="35" z="0"/><normal x="0" y="0" z="1"/></vertex>
</vertexbuffer></geometry></submesh></submeshes></mesh>
MESH
