// Reference pictures of drawn pages and widgets, kept beside the tests'
// sources. MOSSEL_UPDATE_GOLDENS=1 rewrites the reference instead.
#pragma once
#include <string>
#include <vector>

// Compares 8-bit RGB pixels with tests/<folder>/<name>.png, within a tolerance:
// channels may differ by 8, and at most 0.5% of pixels more. On a mismatch
// the rendered picture goes to the output folder as <name>.actual.png and the
// running test fails.
void expect_rgb_golden(const std::string& folder, const std::string& name,
                       const std::vector<unsigned char>& rgb, int w, int h);
