#include <cstdio>

int main() {
    std::fputs("trovela-cli: no command yet\n", stderr);
    return 2;
}
