// Scripts that require the algebra module from the module path.

#include "ScriptDriver.h"

#include <cstdlib>

namespace {

// Runs scripts that use matrix functions and compares their output, error text and exit status.
// The constructor puts the module directory into the environment before any script starts, and the
// destructor removes the variable again, so a value set before the test is not brought back.
class ScriptAlgebraTest : public QzTest::ScriptFolder
{
  protected:
    ScriptAlgebraTest() { setenv("QZ_MODULE_PATH", QZ_MODULE_DIR, 1); }
    ~ScriptAlgebraTest() override { unsetenv("QZ_MODULE_PATH"); }
};

TEST_F(ScriptAlgebraTest, ProductsInversesAndTransposes)
{
    // Elements are listed row by row, so 5, 6, 7, 1 is the last row. Times (1, 2, 3, 1) it gives 5
    // + 12 + 21 + 1 = 39.
    const std::string translation = "float[4,4] t = float[4,4] {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, "
                                    "0.0, 0.0, 1.0, 0.0, 5.0, 6.0, 7.0, 1.0}; ";
    // The inverse of {1, 2, 3, 4} divides {4, -2, -3, 1} by the determinant -2. A zero matrix has
    // determinant 0 and gives nan without an exception, while a wrong shape or element type ends
    // the script with status 1.
    expectScripts({
        {"require algebra; print(string(transpose(float[2,2] {1.0, 2.0, 3.0, 4.0})) + \"\\n\");",
         "float[2,2] {1.0, 3.0, 2.0, 4.0}\n", "", 0},
        {"require algebra; print(string(inverse(float[2,2] {1.0, 2.0, 3.0, 4.0})) + \"\\n\");",
         "float[2,2] {-2, 1, 1.5, -0.5}\n", "", 0},
        {"require algebra; " + translation + "print(string(t * vector float[4](1.0, 2.0, 3.0, 1.0)) + \"\\n\");",
         "<1, 2, 3, 39>\n", "", 0},
        {"require algebra; " + translation + "print(string(inverse(t) * t) + \"\\n\");",
         "float[4,4] {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}\n", "", 0},
        {"require algebra; float[3,3] z; print(string(inverse(z)) + \"\\n\");",
         "float[3,3] {-nan, -nan, -nan, -nan, -nan, -nan, -nan, -nan, -nan}\n", "", 0},
        {"require algebra; transpose(float[2,3] {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});", "",
         "uncaught: exception: \"incompatible argument type for function: transpose takes a square "
         "two-dimensional float array, not float[2,3]\"\n",
         1},
        {"require algebra; inverse(int[2,2] {1, 2, 3, 4});", "",
         "uncaught: exception: \"incompatible argument type for function: inverse takes a square "
         "two-dimensional float array, not int[2,2]\"\n",
         1},
    });
}

} // namespace
