/*
 * Draws a box in immediate mode and sets up perspective views shifted by a fraction of a pixel and
 * by an eye offset.
 */
#include "ZolGLF/GLDrawing.h"

#include "ZolGLF/GL.h"

#include <cmath>

namespace {

// Faces as (normal, four corners); a corner's digits pick min (0) or max (1) for x, y, z.
struct Face
{
    float normal[3];
    const char* corners[4];
};

// Corners run clockwise as seen from outside on all six faces; a new order must stay uniform,
// since face culling depends on it.
const Face faces[] = {
    {{0, 0, -1}, {"000", "100", "110", "010"}},
    {{-1, 0, 0}, {"000", "010", "011", "001"}},
    {{0, -1, 0}, {"000", "001", "101", "100"}},
    {{0, 1, 0}, {"111", "011", "010", "110"}},
    {{1, 0, 0}, {"111", "110", "100", "101"}},
    {{0, 0, 1}, {"111", "101", "001", "011"}},
};

} // namespace

void glDrawBox(const ZolMath::Box<ZolMath::Vec3<float>>& box)
{
    glBegin(GL_QUADS);
    for (const Face& face : faces)
    {
        glNormal3f(face.normal[0], face.normal[1], face.normal[2]);
        for (const char* c : face.corners)
            glVertex3f(c[0] == '1' ? box.max.x : box.min.x, c[1] == '1' ? box.max.y : box.min.y,
                       c[2] == '1' ? box.max.z : box.min.z);
    }
    glEnd();
}

void glJitterFrustum(double left, double right, double bottom, double top, double near, double far, double pixdx,
                     double pixdy, double eyedx, double eyedy, double focus)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A width of 2, viewport 800, pixdx 0.5, near 1, eyedx 0.1 and focus 10 give 0.00125 + 0.01 =
    // 0.01125. The eye term cancels the translation below at distance focus, so points there stay
    // put. Viewport size and focus must not be zero.
    const double dx = (right - left) * pixdx / viewport[2] + near * eyedx / focus;
    const double dy = (top - bottom) * pixdy / viewport[3] + near * eyedy / focus;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(left - dx, right - dx, bottom - dy, top - dy, near, far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(float(-eyedx), float(-eyedy), 0.0f);
}

void glJitterPerspective(double fovy, double aspect, double near, double far, double pixdx, double pixdy,
                         double eyedx, double eyedy, double focus)
{
    // fovy is the full vertical angle in degrees: 90 with near 1 gives top 1.
    const double top = near * std::tan(fovy * M_PI / 180.0 / 2.0);
    const double right = top * aspect;
    glJitterFrustum(-right, right, -top, top, near, far, pixdx, pixdy, eyedx, eyedy, focus);
}
