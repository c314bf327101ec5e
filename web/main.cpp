// The program on the player's page: the window (web/page.cpp) is made by the
// page once the built-in pictures are decoded.
int main() {
    return 0;
}
