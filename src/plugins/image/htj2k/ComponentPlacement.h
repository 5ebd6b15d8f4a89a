#ifndef ZOL_HTJ2K_COMPONENTPLACEMENT_H
#define ZOL_HTJ2K_COMPONENTPLACEMENT_H

#include <HTJ2K/OpenJPH.h>

namespace ZolFB {
namespace HTJ2K {

// Which sample of one component feeds each pixel of component 0's grid. Both
// grids are laid over the code stream's reference grid, so a component sampled
// more coarsely than component 0 is repeated and one sampled more finely is
// thinned; a component on component 0's grid maps one to one.
class ComponentPlacement
{
  public:
    // Sizes must have passed checkComponentSizes.
    ComponentPlacement(const ojph::param_siz& siz, ojph::ui32 component);

    bool sameColumns() const { return m_x.same(); }
    int width() const { return m_x.count; }
    int height() const { return m_y.count; }
    // The component's column for column `x` of component 0.
    int column(int x) const { return m_x.index(x); }
    // The component's line for row `y` of component 0.
    int row(int y) const { return m_y.index(y); }

  private:
    // One direction: image origin, sampling steps of component 0 and of this
    // component, and this component's sample count.
    struct Axis
    {
        ojph::ui64 origin;
        ojph::ui64 step0;
        ojph::ui64 step;
        int count;

        bool same() const { return step0 == step; }
        int index(int i) const;
    };

    Axis m_x;
    Axis m_y;
};

} // namespace HTJ2K
} // namespace ZolFB

#endif
