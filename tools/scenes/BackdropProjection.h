// How a pre-rendered backdrop picture maps to the 3D layout of its scene. The scene generator
// renders its pictures through this, and the demo-scene test compares it with the engine's
// backdrop, so a 3D object drawn by OGRE with the game camera lands on its painted image.
//
// The export camera of a layout is a position P, a rotation R, a field of view f in radians and
// a target T (P + R * (0, -100, 0) unless the layout gives one):
//   - it looks from P towards T, i.e. along -R*Y; R*X points right in the picture and R*Z down;
//   - the picture plane lies at M = P + 10 * (T - P), facing the camera;
//   - one picture pixel is s world units on that plane, s = 2 tan(f/2) |M - P| / width for a
//     horizontal field of view; for a vertical one (4:3 pictures) the field of view is first
//     widened to the horizontal 2 atan(tan(f/2) / 0.75) and s is then multiplied by
//     (1 / cos(f/2) - 1) * 0.6 + 1;
//   - pixel (0, 0) is the top left corner of the picture; (width/2, height/2) lies on M.
// A world point X shows at the pixel where the ray from P through X meets the picture plane.
// Plain doubles and no OGRE, so the generator needs no engine library.
#pragma once
#include <cmath>

namespace scenes {

struct st_V3 {
    double x = 0, y = 0, z = 0;
};

inline st_V3 operator+(st_V3 a, st_V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline st_V3 operator-(st_V3 a, st_V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline st_V3 operator*(st_V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(st_V3 a, st_V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline st_V3 Cross(st_V3 a, st_V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(st_V3 a) { return std::sqrt(Dot(a, a)); }
inline st_V3 Normalise(st_V3 a) { return a * (1.0 / Length(a)); }

// A rotation as a unit quaternion (w, x, y, z), like OGRE's.
struct st_Quat {
    double w = 1, x = 0, y = 0, z = 0;
};

inline st_V3 Rotate(const st_Quat& q, st_V3 v)
{
    // v + 2w (u x v) + 2 u x (u x v), u = (x, y, z)
    const st_V3 u{q.x, q.y, q.z};
    const st_V3 t = Cross(u, v) * 2.0;
    return v + t * q.w + Cross(u, t);
}

// The rotation whose columns are the given orthonormal, right-handed axes.
inline st_Quat FromAxes(st_V3 ax, st_V3 ay, st_V3 az)
{
    const double m[3][3] = {{ax.x, ay.x, az.x}, {ax.y, ay.y, az.y}, {ax.z, ay.z, az.z}};
    const double trace = m[0][0] + m[1][1] + m[2][2];
    st_Quat q;
    if (trace > 0) {
        const double r = std::sqrt(trace + 1.0);
        q.w = 0.5 * r;
        const double s = 0.5 / r;
        q.x = (m[2][1] - m[1][2]) * s;
        q.y = (m[0][2] - m[2][0]) * s;
        q.z = (m[1][0] - m[0][1]) * s;
        return q;
    }
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const double r = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0);
    double v[3];
    v[i] = 0.5 * r;
    const double s = 0.5 / r;
    q.w = (m[k][j] - m[j][k]) * s;
    v[j] = (m[j][i] + m[i][j]) * s;
    v[k] = (m[k][i] + m[i][k]) * s;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
    return q;
}

// The shortest rotation that turns unit vector a into unit vector b (not opposite).
inline st_Quat RotationBetween(st_V3 a, st_V3 b)
{
    const st_V3 c = Cross(a, b);
    const double d = Dot(a, b);
    const double s = std::sqrt((1 + d) * 2);
    return {s * 0.5, c.x / s, c.y / s, c.z / s};
}

struct st_ExportCamera {
    st_V3 position;
    st_Quat rotation;
    double fov = 0.8;  // radians
    st_V3 target;
    double width = 1024, height = 768;  // picture pixels
    bool horizontalFov = true;

    // An export camera at eye looking at lookAt with the world's y axis up; the target
    // lies targetDistance along the view, so the picture plane is ten times as far.
    static st_ExportCamera LookingAt(st_V3 eye, st_V3 lookAt, double targetDistance)
    {
        st_ExportCamera c;
        c.position = eye;
        const st_V3 d = Normalise(lookAt - eye);
        const st_V3 right = Normalise(Cross(d, {0, 1, 0}));
        const st_V3 up = Cross(right, d);
        c.rotation = FromAxes(right, d * -1.0, up * -1.0);
        c.target = eye + d * targetDistance;
        return c;
    }

    st_V3 Right() const { return Rotate(rotation, {1, 0, 0}); }
    st_V3 Down() const { return Rotate(rotation, {0, 0, 1}); }
    st_V3 Forward() const { return Rotate(rotation, {0, -1, 0}); }
    st_V3 PictureCentre() const { return position + (target - position) * 10.0; }

    double PictureScale() const
    {
        const double distance = Length(PictureCentre() - position);
        if (horizontalFov)
            return 2.0 * std::tan(fov / 2) * distance / width;
        const double wide = 2.0 * std::atan(std::tan(fov / 2) / 0.75);
        return 2.0 * std::tan(wide / 2) * distance / width * ((1.0 / std::cos(fov / 2) - 1.0) * 0.6 + 1.0);
    }

    // The picture pixel of a world point; false when it lies behind the camera.
    bool Project(st_V3 point, double& px, double& py) const
    {
        const st_V3 m = PictureCentre();
        const st_V3 n = Forward();
        const double along = Dot(point - position, n);
        if (along <= 1e-9)
            return false;
        const st_V3 onPlane = position + (point - position) * (Dot(m - position, n) / along);
        const double s = PictureScale();
        px = width / 2 + Dot(onPlane - m, Right()) / s;
        py = height / 2 + Dot(onPlane - m, Down()) / s;
        return true;
    }

    // The world direction of the ray through a picture pixel (not normalised).
    st_V3 RayThrough(double px, double py) const
    {
        const double s = PictureScale();
        return PictureCentre() - position + Right() * ((px - width / 2) * s) + Down() * ((py - height / 2) * s);
    }
};

}  // namespace scenes
