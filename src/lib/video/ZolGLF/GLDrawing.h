#ifndef ZOLGLF_GLDRAWING_H
#define ZOLGLF_GLDRAWING_H

#include <ZolMath/Box.h>
#include <ZolMath/Vec3.h>

// Immediate-mode helpers for the host's drawing.

// The six faces of the box as quads, each with its outward normal.
void glDrawBox(const ZolMath::Box<ZolMath::Vec3<float>>& box);

// Accumulation-buffer jitter: loads a projection shifted by (pixdx, pixdy)
// pixels of the current viewport and an eye offset (eyedx, eyedy) that keeps
// the plane at distance `focus` in place; the model-view matrix becomes the
// matching eye translation.
void glJitterFrustum(double left, double right, double bottom, double top, double near, double far, double pixdx,
                     double pixdy, double eyedx, double eyedy, double focus);
// The same for a symmetric perspective of `fovy` degrees.
void glJitterPerspective(double fovy, double aspect, double near, double far, double pixdx, double pixdy,
                         double eyedx, double eyedy, double focus);

#endif
