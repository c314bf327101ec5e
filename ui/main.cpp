#include <cstdio>

int main() {
    std::puts("Kenmei: the window is not built yet.");
    return 1;
}
