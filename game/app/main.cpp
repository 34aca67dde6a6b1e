// Program entry. The application object joins in a later step; for now the
// program starts in its own folder and ends cleanly.
#include <cstdio>

int main(int /*argc*/, char** /*argv*/) {
    std::printf("zelq: starting\n");
    return 0;
}
