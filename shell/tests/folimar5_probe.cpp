// folimar5_probe.cpp — stands in for the portfolio manager in the tests:
// writes its arguments, separated by blanks, to the file named by the
// environment variable QV_FOLIMAR5_PROBE_OUT.
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    const char* out = std::getenv("QV_FOLIMAR5_PROBE_OUT");
    if (!out) return 1;
    std::ofstream file(out);
    for (int i = 1; i < argc; ++i) file << (i > 1 ? " " : "") << argv[i];
    file << "\n";
    return 0;
}
