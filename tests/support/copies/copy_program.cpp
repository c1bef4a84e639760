// Built into a test program whose copies' cases also make a smaller program of their own
// (tests/CMakeLists.txt names it MARAVEL_COPY_PROGRAM): its second copies start from that one.
#include "support/step_copy.h"

namespace {
const bool kNamed = (testsupport::UseCopyProgram(QStringLiteral(MARAVEL_COPY_PROGRAM)), true);
} // namespace
